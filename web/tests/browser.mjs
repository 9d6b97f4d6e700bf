// Browser tests of the web build: Debian's chromium, headless, driven by puppeteer-core.
// Software WebGL is slow (a few frames a second), so every wait counts the game's frames
// (Module.bsFrames), never wall time. Usage: node browser.mjs BUILD_DIR [SCREENSHOT.png]
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const buildDir = path.resolve(process.argv[2] ?? 'build/web');
const screenshotOut = process.argv[3];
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

async function open(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: kWidth, height: kHeight, hasTouch: true, isMobile: true });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(url);
  page.errors = errors;
  return page;
}

const frames = (page) => page.evaluate(() => Module.bsFrames ?? 0);
async function waitFrames(page, count) {
  await page.waitForFunction((n) => (window.Module?.bsFrames ?? 0) >= n, { timeout: kFrameBudgetMs, polling: 50 }, count);
}

// Distinct colours of an 8-bit RGB(A) PNG (what chromium's screenshots are).
function pngColours(png) {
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
  const stride = width * channels, out = Buffer.alloc(stride * height), colours = new Set();
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? out[y * stride + x - channels] : 0, b = y ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y ? out[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      out[y * stride + x] = (row[x] + pred) & 255;
    }
    for (let x = 0; x < stride; x += channels) colours.add(out.readUIntBE(y * stride + x, 3));
  }
  return colours.size;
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
    if (screenshotOut) fs.writeFileSync(screenshotOut, shot);
    const colours = pngColours(shot);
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
console.log(failed ? `${failed} of ${results.length} browser tests failed` : `${results.length} browser tests passed`);
process.exit(failed ? 1 : 0);
