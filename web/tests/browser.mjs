// Browser tests of the web build: Debian's chromium, headless, driven by puppeteer-core.
// Software WebGL is slow (a few frames a second), so every wait counts the game's frames
// (Module.bsFrames), never wall time. Usage: node browser.mjs BUILD_DIR [SCREENSHOT_DIR]; the
// title view and the worker walking under a thumb are kept there as title.png and walk.png.
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const buildDir = path.resolve(process.argv[2] ?? 'build/web');
const screenshotDir = process.argv[3];
const keep = (name, shot) => { if (screenshotDir) fs.writeFileSync(path.join(screenshotDir, name), shot); };
const kWidth = 540, kHeight = 960;
const kFrameBudgetMs = 600000;  // only a guard against a page that stopped: waits count frames

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };
function serve() {
  const server = http.createServer((req, res) => {
    const file = path.join(buildDir, decodeURIComponent(new URL(req.url, 'http://x').pathname === '/' ? 'index.html' : new URL(req.url, 'http://x').pathname));
    fs.readFile(file, (err, body) => {
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] ?? 'application/octet-stream' });
      res.end(body);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function launch(userDataDir) {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
                `--window-size=${kWidth},${kHeight}`];
  // Chromium refuses to run as root inside its sandbox.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium', headless: true, args, userDataDir });
}

// A phone-shaped page; scale is the screen's device pixels per CSS pixel.
async function open(browser, url, scale = 1) {
  const page = await browser.newPage();
  await page.setViewport({ width: kWidth, height: kHeight, hasTouch: true, isMobile: true, deviceScaleFactor: scale });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(url);
  page.errors = errors;
  return page;
}

const frames = (page) => page.evaluate(() => Module.bsFrames ?? 0);
const worker = (page) => page.evaluate(() => Module.bsWorker);
const distance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1]);
async function waitFrames(page, count) {
  await page.waitForFunction((n) => (window.Module?.bsFrames ?? 0) >= n, { timeout: kFrameBudgetMs, polling: 50 }, count);
}

// An 8-bit RGB(A) PNG (what chromium's screenshots are) as rows of pixels.
function decodePng(png) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < png.length) {
    const len = png.readUInt32BE(pos), type = png.toString('ascii', pos + 4, pos + 8);
    const body = png.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') { width = body.readUInt32BE(0); height = body.readUInt32BE(4); channels = body[9] === 6 ? 4 : 3; }
    if (type === 'IDAT') idat.push(body);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, data = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? data[y * stride + x - channels] : 0, b = y ? data[(y - 1) * stride + x] : 0;
      const c = x >= channels && y ? data[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      data[y * stride + x] = (row[x] + pred) & 255;
    }
  }
  return { width, height, channels, data };
}

function colourCount({ width, height, channels, data }) {
  const colours = new Set();
  for (let i = 0; i < width * height * channels; i += channels) colours.add(data.readUIntBE(i, 3));
  return colours.size;
}

// Brightness of each pixel, 0..255.
function brightness({ width, height, channels, data }) {
  const out = new Float32Array(width * height);
  for (let i = 0; i < width * height; ++i) {
    const p = i * channels;
    out[i] = 0.299 * data[p] + 0.587 * data[p + 1] + 0.114 * data[p + 2];
  }
  return { width, height, v: out };
}

// The picture as a canvas of half the size would give it, stretched back by the browser: each
// 2x2 block averaged, then scaled up bilinearly (width and height even).
function halvedAndStretched({ width, height, v }) {
  const w = width / 2, h = height / 2, half = new Float32Array(w * h);
  for (let y = 0; y < h; ++y)
    for (let x = 0; x < w; ++x) {
      const i = 2 * y * width + 2 * x;
      half[y * w + x] = (v[i] + v[i + 1] + v[i + width] + v[i + width + 1]) / 4;
    }
  const at = (x, y) => half[Math.min(h - 1, Math.max(0, y)) * w + Math.min(w - 1, Math.max(0, x))];
  const out = new Float32Array(width * height);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const sx = (x - 0.5) / 2, sy = (y - 0.5) / 2, x0 = Math.floor(sx), y0 = Math.floor(sy);
      const fx = sx - x0, fy = sy - y0;
      out[y * width + x] = (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                           (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
    }
  return { width, height, v: out };
}

// Mean squared step between neighbouring pixels: blurring spreads each edge over more pixels
// and so lowers it, while a sharp edge keeps its whole step between two pixels.
function edgeEnergy({ width, height, v }) {
  let sum = 0;
  for (let y = 0; y + 1 < height; ++y)
    for (let x = 0; x + 1 < width; ++x) {
      const i = y * width + x, dx = v[i + 1] - v[i], dy = v[i + width] - v[i];
      sum += dx * dx + dy * dy;
    }
  return sum / ((width - 1) * (height - 1));
}

// How much of a picture's edge energy is lost by halving its resolution: about 1 for a picture
// that was stretched from half its size already, well above for one drawn at full size.
function detailLostByHalving(picture) {
  return edgeEnergy(picture) / edgeEnergy(halvedAndStretched(picture));
}

const results = [];
async function test(name, body) {
  const started = Date.now();
  try {
    await body();
    results.push(true);
    console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (e) {
    results.push(false);
    console.log(`FAIL ${name}: ${e.stack ?? e}`);
  }
}
function check(ok, what) { if (!ok) throw new Error(what); }

const server = await serve();
const base = `http://127.0.0.1:${server.address().port}/`;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'bricksiege-chromium-'));
let browser = await launch(profile);
try {
  await test('the title view draws', async () => {
    const page = await open(browser, base);
    await waitFrames(page, 20);
    const t0 = Date.now(), f0 = await frames(page);
    await waitFrames(page, f0 + 20);
    const fps = (await frames(page) - f0) / ((Date.now() - t0) / 1000);
    const shot = await page.screenshot({ type: 'png' });
    keep('title.png', shot);
    const colours = colourCount(decodePng(shot));
    const size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height, devicePixelRatio]);
    console.log(`     ${fps.toFixed(1)} frames/s, ${colours} colours, canvas ${size[0]}x${size[1]} at ${size[2]}x`);
    check(colours >= 200, `only ${colours} colours on the title view`);
    check(size[0] === Math.round(kWidth * size[2]) && size[1] === Math.round(kHeight * size[2]), `canvas ${size} does not fill the viewport`);
    check(page.errors.length === 0, page.errors.join('\n'));
    await page.close();
  });

  await test('a tap starts the round', async () => {
    const page = await open(browser, base);
    await waitFrames(page, 10);
    check(await page.evaluate(() => Module.bsGameState) === 'None', 'the round started untouched');
    await page.touchscreen.tap(kWidth / 2, kHeight / 2);
    const f = await frames(page);
    await waitFrames(page, f + 10);
    const state = await page.evaluate(() => Module.bsGameState);
    check(state === 'Start', `game state ${state} after a tap`);
    // The tap is also the gesture a browser wants before it lets a page play sound.
    const audio = await page.evaluate(() => Module.SDL2?.audioContext?.state ?? 'no audio context');
    check(audio === 'running', `sound after the tap: ${audio}`);
    await page.close();
  });

  await test('a high-density screen gets a sharp picture', async () => {
    const page = await open(browser, base, 2);
    await waitFrames(page, 5);
    const size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height, Module.canvas.clientWidth,
                                            Module.canvas.clientHeight]);
    check(size[0] === 2 * size[2] && size[1] === 2 * size[3], `canvas ${size[0]}x${size[1]} for ${size[2]}x${size[3]} CSS pixels at 2x`);
    const picture = brightness(decodePng(await page.screenshot({ type: 'png' })));
    check(picture.width === 2 * kWidth, `screenshot ${picture.width} pixels wide`);
    // The same picture as a canvas of CSS size would show it, for comparison.
    const stretched = halvedAndStretched(picture);
    const sharp = detailLostByHalving(picture), blurred = detailLostByHalving(stretched);
    console.log(`     edge energy lost by halving: ${sharp.toFixed(2)} (a stretched half-size canvas: ${blurred.toFixed(2)})`);
    check(sharp > 1.5 * blurred, `the picture is no sharper than a stretched half-size one (${sharp} vs ${blurred})`);
    check(page.errors.length === 0, page.errors.join('\n'));
    await page.close();
  });

  await test('dragging on the screen walks the worker', async () => {
    const page = await open(browser, base);
    await waitFrames(page, 10);
    await page.touchscreen.tap(kWidth / 2, kHeight / 2);
    await page.waitForFunction(() => Module.bsGameState === 'Start', { timeout: kFrameBudgetMs, polling: 50 });
    const still = await worker(page);
    check(Array.isArray(still), 'no worker of the player on the page');
    await waitFrames(page, (await frames(page)) + 20);
    const untouched = await worker(page);
    check(distance(still, untouched) < 0.05, `the worker walked untouched: ${still} to ${untouched}`);
    // A thumb put down low on the screen and pushed up, then held there for 30 frames.
    const x = kWidth / 2, y = kHeight * 0.75;
    await page.touchscreen.touchStart(x, y);
    for (let step = 1; step <= 4; ++step) {
      await page.touchscreen.touchMove(x, y - 25 * step);
      await waitFrames(page, (await frames(page)) + 1);
    }
    await waitFrames(page, (await frames(page)) + 30);
    const walked = await worker(page);
    keep('walk.png', await page.screenshot({ type: 'png' }));
    await page.touchscreen.touchEnd();
    console.log(`     the worker walked ${distance(untouched, walked).toFixed(2)} m in 34 frames of dragging`);
    check(distance(untouched, walked) > 1, `the worker barely moved: ${untouched} to ${walked}`);
    // Let go, it stops: ten frames later it is where it was a frame after the release.
    await waitFrames(page, (await frames(page)) + 3);
    const released = await worker(page);
    await waitFrames(page, (await frames(page)) + 10);
    const after = await worker(page);
    check(distance(released, after) < 0.05, `the worker walked on after the release: ${released} to ${after}`);
    check(page.errors.length === 0, page.errors.join('\n'));
    await page.close();
  });

  await test('a level stored from the address survives closing the browser', async () => {
    const page = await open(browser, base + '?level=3');
    await waitFrames(page, 5);
    await page.waitForFunction(() => (Module.bsSyncs ?? 0) >= 1, { timeout: kFrameBudgetMs });
    await browser.close();
    browser = await launch(profile);
    const again = await open(browser, base);
    await waitFrames(again, 5);
    const settings = await again.evaluate(() => new TextDecoder().decode(
      FS.readFile('/home/web_user/.local/share/bricksiege/settings.json')));
    check(JSON.parse(settings).level === 3, `settings after reopening: ${settings}`);
    await again.close();
  });
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
const failed = results.filter((r) => !r).length;
console.log(`browser: ${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
