// Browser tests of the web build: Debian's chromium, headless, driven by puppeteer-core, as a
// phone's browser would see the page: the real autoplay policy (sound only after a tap), taps as
// touch events (CDP Input.dispatchTouchEvent), and the page's state read through CDP
// Runtime.evaluate with userGesture false, so that no check ever unlocks the page itself. The
// files come from web/serve.py, as ./web.sh serves them. Software WebGL is slow (a few frames a
// second), so every wait counts the game's frames (Module.bsFrames), never wall time. Any
// "Aborted(" in the console, at any level, fails the test it happens in.
// Usage: node browser.mjs BUILD_DIR [SCREENSHOT_DIR]; the title view, the worker walking under a
// thumb and the phone-sized page are kept there as title.png, walk.png, phone-title.png and
// phone-play.png.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const buildDir = path.resolve(process.argv[2] ?? 'build/web');
const screenshotDir = process.argv[3];
const keep = (name, shot) => { if (screenshotDir) fs.writeFileSync(path.join(screenshotDir, name), shot); };
const kWidth = 540, kHeight = 960;
// A tall phone: 390x844 CSS pixels at 3 device pixels each, a notch above and a home bar below.
const kPhone = { width: 390, height: 844, scale: 3, insets: { top: 47, bottom: 34, left: 0, right: 0 } };
const kFrameBudgetMs = 600000;  // only a guard against a page that stopped: waits count frames
const kSettings = '/home/web_user/.local/share/bricksiege/settings.json';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// web/serve.py on a free port (or the one given) for `dir`; resolves once it listens.
async function serve(dir = buildDir, port = 0) {
  const child = spawn('python3', [path.join(here, '..', 'serve.py'), dir, String(port)], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    child.stdout.once('data', (d) => resolve(String(d).trim()));
    child.once('exit', (code) => reject(new Error(`serve.py stopped (${code})`)));
  });
  const stopped = new Promise((resolve) => child.once('exit', resolve));
  return { url, port: Number(new URL(url).port), close: async () => { child.kill(); await stopped; } };
}

async function launch(userDataDir) {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
                `--window-size=${kWidth},${kHeight}`, '--autoplay-policy=document-user-activation-required'];
  // Chromium refuses to run as root inside its sandbox.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium', headless: true, args, userDataDir });
}

// A phone-shaped page in `target` (the browser or one of its contexts). `insets` are the
// screen's safe-area insets in CSS pixels; `before` is a script run before the page's own.
async function open(target, url, { width = kWidth, height = kHeight, scale = 1, insets, before } = {}) {
  const page = await target.newPage();
  await page.setViewport({ width, height, hasTouch: true, isMobile: true, deviceScaleFactor: scale });
  page.cdp = await page.createCDPSession();
  if (insets) await page.cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
  if (before) await page.evaluateOnNewDocument(before);
  page.messages = [];
  page.on('pageerror', (e) => page.messages.push({ type: 'pageerror', text: String(e.stack ?? e) }));
  page.on('console', (m) => page.messages.push({ type: m.type(), text: m.text() }));
  await page.goto(url);
  return page;
}

// The value of `expression` in the page, read without a user gesture (a promise is waited for).
async function state(page, expression) {
  const r = await page.cdp.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true, userGesture: false });
  if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description ?? r.exceptionDetails.text}`);
  return r.result.value;
}
async function waitUntil(page, expression) {
  const deadline = Date.now() + kFrameBudgetMs;
  for (;;) {
    const value = await state(page, expression);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`waited in vain for ${expression}`);
    await sleep(50);
  }
}
const frames = (page) => state(page, 'window.Module?.bsFrames ?? 0');
const waitFrames = (page, count) => waitUntil(page, `(window.Module?.bsFrames ?? 0) >= ${count}`);
const worker = (page) => state(page, 'Module.bsWorker');
const audio = (page) => state(page, "Module.SDL2?.audioContext?.state ?? 'no audio context'");
const settings = (page) => state(page, `FS.analyzePath(${JSON.stringify(kSettings)}).exists ?
  JSON.parse(new TextDecoder().decode(FS.readFile(${JSON.stringify(kSettings)}))) : null`);
const distance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1]);

// Touches as a phone sends them; points are CSS pixels.
const touch = (page, type, points) => page.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(([x, y]) => ({ x, y })) });
async function tap(page, x, y) {
  await touch(page, 'touchStart', [[x, y]]);
  await touch(page, 'touchEnd', []);
}

// Errors, and an abort of the program at any level (emscripten reports some as warnings).
function problems(page) {
  return page.messages.filter((m) => m.type === 'error' || m.type === 'pageerror' || m.text.includes('Aborted(')).map((m) => m.text);
}
function checkClean(page) { check(problems(page).length === 0, problems(page).join('\n')); }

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
// BS_WEB_TESTS=word runs only the tests whose names hold it (while working on one).
const only = process.env.BS_WEB_TESTS;
async function test(name, body) {
  if (only && !only.split(',').some((w) => name.includes(w))) return;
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
const mb = (bytes) => (bytes / 1e6).toFixed(2);

// A first visit from a browser of its own (no cache, no service worker) on a link of `kbits` kbit/s
// down and `rtt` ms (none: unthrottled): the bytes on the wire before the first frame, when it
// came, and how each file was sent.
async function firstVisit(url, kbits, rtt) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'bricksiege-chromium-'));
  const fresh = await launch(profile);
  const page = await fresh.newPage();
  await page.setViewport({ width: kWidth, height: kHeight, hasTouch: true, isMobile: true });
  const cdp = page.cdp = await page.createCDPSession();
  page.messages = [];
  page.on('console', (m) => page.messages.push({ type: m.type(), text: m.text() }));
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  if (kbits) {
    const bytesPerSecond = kbits * 1000 / 8;
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: rtt, downloadThroughput: bytesPerSecond, uploadThroughput: bytesPerSecond });
  }
  let bytes = 0;
  const encodings = {}, urls = {};
  cdp.on('Network.responseReceived', (e) => {
    urls[e.requestId] = path.basename(new URL(e.response.url).pathname) || 'index.html';
    encodings[urls[e.requestId]] = e.response.headers['content-encoding'] ?? e.response.headers['Content-Encoding'] ?? 'none';
  });
  cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
  await page.goto(url);
  await waitFrames(page, 1);
  const onWire = bytes;
  const firstFrameMs = await state(page, 'Module.bsFirstFrameMs');
  const result = { bytes: onWire, firstFrameMs, encodings, problems: problems(page) };
  await fresh.close();
  fs.rmSync(profile, { recursive: true, force: true });
  return result;
}

const server = await serve();
const base = server.url;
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
    const size = await state(page, '[Module.canvas.width, Module.canvas.height, devicePixelRatio]');
    console.log(`     ${fps.toFixed(1)} frames/s, ${colours} colours, canvas ${size[0]}x${size[1]} at ${size[2]}x`);
    check(colours >= 200, `only ${colours} colours on the title view`);
    check(size[0] === Math.round(kWidth * size[2]) && size[1] === Math.round(kHeight * size[2]), `canvas ${size} does not fill the viewport`);
    checkClean(page);
    await page.close();
  });

  await test('sound starts from the first tap, and a hidden page suspends it', async () => {
    const page = await open(browser, base);
    await waitFrames(page, 10);
    check(await state(page, 'Module.bsGameState') === 'None', 'the round started untouched');
    check(await audio(page) === 'suspended', `sound before any tap: ${await audio(page)}`);
    await tap(page, kWidth / 2, kHeight / 2);
    await waitFrames(page, (await frames(page)) + 10);
    const gameState = await state(page, 'Module.bsGameState');
    check(gameState === 'Start', `game state ${gameState} after a tap`);
    check(await audio(page) === 'running', `sound after one tap: ${await audio(page)}`);
    // Another tab in front: this page is hidden, its game paused and its sound suspended.
    const other = await browser.newPage();
    await other.bringToFront();
    await waitUntil(page, "document.hidden && Module.SDL2.audioContext.state === 'suspended'");
    const hiddenAt = await frames(page);
    await sleep(1000);
    check(await frames(page) === hiddenAt, 'the hidden page went on drawing');
    await other.close();
    await page.bringToFront();
    await waitUntil(page, "!document.hidden && Module.SDL2.audioContext.state === 'running'");
    await waitFrames(page, hiddenAt + 3);
    checkClean(page);
    await page.close();
  });

  await test(`a phone (${kPhone.width}x${kPhone.height} at ${kPhone.scale}x, notch and home bar): a 2x canvas, the game inside the insets, upright and on its side`, async () => {
    const page = await open(browser, base, kPhone);
    await waitFrames(page, 5);
    const size = await state(page, '[Module.canvas.width, Module.canvas.height, Module.canvas.clientWidth, Module.canvas.clientHeight]');
    console.log(`     canvas ${size[0]}x${size[1]} for ${size[2]}x${size[3]} CSS pixels at ${kPhone.scale}x`);
    check(size[0] === 2 * size[2] && size[1] === 2 * size[3], `canvas ${size[0]}x${size[1]}: not 2 device pixels a CSS pixel`);
    const insets = await state(page, 'Module.bsInsets');
    const wanted = [kPhone.insets.left, kPhone.insets.top, kPhone.insets.right, kPhone.insets.bottom].map((v) => 2 * v);
    check(JSON.stringify(insets) === JSON.stringify(wanted), `the game lays out in insets ${insets}, not ${wanted}`);
    keep('phone-title.png', await page.screenshot({ type: 'png' }));
    await tap(page, kPhone.width / 2, kPhone.height / 2);
    await waitUntil(page, "Module.bsGameState === 'Start'");
    await waitFrames(page, (await frames(page)) + 8);
    const shot = await page.screenshot({ type: 'png' });
    keep('phone-play.png', shot);
    // Under the notch: the bar's own colour across the whole width, no scene showing through.
    const picture = decodePng(shot);
    const at = (x, y) => { const i = (y * picture.width + x) * picture.channels; return [picture.data[i], picture.data[i + 1], picture.data[i + 2]]; };
    for (const x of [2, picture.width / 2, picture.width - 3]) {
      const p = at(Math.round(x), 20);
      check(Math.abs(p[0] - 0x23) + Math.abs(p[1] - 0x28) + Math.abs(p[2] - 0x33) < 24, `under the notch at x ${x}: ${p}`);
    }
    // Turned on its side: the canvas follows, and the notch is at a side now.
    await page.cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 0, bottom: 21, left: 47, right: 47 } });
    await page.setViewport({ width: kPhone.height, height: kPhone.width, hasTouch: true, isMobile: true, deviceScaleFactor: kPhone.scale });
    await waitUntil(page, `Module.canvas.width === ${2 * kPhone.height} && Module.canvas.height === ${2 * kPhone.width} &&
                           JSON.stringify(Module.bsInsets) === '[94,0,94,42]'`);
    await waitFrames(page, (await frames(page)) + 3);
    check(await state(page, 'Module.bsGameState') === 'Start', 'the round did not go on after the turn');
    checkClean(page);
    await page.close();
  });

  await test('a high-density screen gets a sharp picture', async () => {
    const page = await open(browser, base, { scale: 2 });
    await waitFrames(page, 5);
    const size = await state(page, '[Module.canvas.width, Module.canvas.height, Module.canvas.clientWidth, Module.canvas.clientHeight]');
    check(size[0] === 2 * size[2] && size[1] === 2 * size[3], `canvas ${size[0]}x${size[1]} for ${size[2]}x${size[3]} CSS pixels at 2x`);
    const picture = brightness(decodePng(await page.screenshot({ type: 'png' })));
    check(picture.width === 2 * kWidth, `screenshot ${picture.width} pixels wide`);
    // The same picture as a canvas of CSS size would show it, for comparison.
    const stretched = halvedAndStretched(picture);
    const sharp = detailLostByHalving(picture), blurred = detailLostByHalving(stretched);
    console.log(`     edge energy lost by halving: ${sharp.toFixed(2)} (a stretched half-size canvas: ${blurred.toFixed(2)})`);
    check(sharp > 1.5 * blurred, `the picture is no sharper than a stretched half-size one (${sharp} vs ${blurred})`);
    checkClean(page);
    await page.close();
  });

  await test('dragging on the screen walks the worker', async () => {
    const page = await open(browser, base);
    await waitFrames(page, 10);
    await tap(page, kWidth / 2, kHeight / 2);
    await waitUntil(page, "Module.bsGameState === 'Start'");
    const still = await worker(page);
    check(Array.isArray(still), 'no worker of the player on the page');
    await waitFrames(page, (await frames(page)) + 20);
    const untouched = await worker(page);
    check(distance(still, untouched) < 0.05, `the worker walked untouched: ${still} to ${untouched}`);
    // A thumb put down low on the screen and pushed up, then held there for 30 frames.
    const x = kWidth / 2, y = kHeight * 0.75;
    await touch(page, 'touchStart', [[x, y]]);
    for (let step = 1; step <= 4; ++step) {
      await touch(page, 'touchMove', [[x, y - 25 * step]]);
      await waitFrames(page, (await frames(page)) + 1);
    }
    await waitFrames(page, (await frames(page)) + 30);
    const walked = await worker(page);
    keep('walk.png', await page.screenshot({ type: 'png' }));
    await touch(page, 'touchEnd', []);
    console.log(`     the worker walked ${distance(untouched, walked).toFixed(2)} m in 34 frames of dragging`);
    check(distance(untouched, walked) > 1, `the worker barely moved: ${untouched} to ${walked}`);
    // Let go, it stops: ten frames later it is where it was a frame after the release.
    await waitFrames(page, (await frames(page)) + 3);
    const released = await worker(page);
    await waitFrames(page, (await frames(page)) + 10);
    const after = await worker(page);
    check(distance(released, after) < 0.05, `the worker walked on after the release: ${released} to ${after}`);
    checkClean(page);
    await page.close();
  });

  await test('the governor lowers the resolution first, for the session only', async () => {
    const page = await open(browser, base);
    // A phone's slower processor, so that frames run long whatever the machine (software GL
    // alone draws a few a second): the first step comes after two seconds of them.
    await page.cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    const lowered = await waitUntil(page, 'Module.bsQuality?.renderScale < 1 && Module.bsQuality');
    check(lowered.level === 'high' && lowered.shadowSize === 2048 && lowered.samples > 0,
          `the first step lowered more than the resolution: ${JSON.stringify(lowered)}`);
    const kept = await settings(page);
    check(!kept || !('quality' in kept), `the governor's step was stored: ${JSON.stringify(kept)}`);
    checkClean(page);
    await page.close();
    const next = await open(browser, base);
    await waitFrames(next, 1);
    const again = await state(next, 'Module.bsQuality');
    check(again.renderScale === 1 && again.level === 'high', `the next start begins at ${JSON.stringify(again)}`);
    checkClean(next);
    await next.close();
  });

  await test('without IndexedDB, or with one that refuses, the game plays and says once that progress will not be kept', async () => {
    const cases = [
      ['no IndexedDB', "Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true });"],
      ['IndexedDB refuses', "IDBFactory.prototype.open = function () { throw new DOMException('denied', 'SecurityError'); };"],
    ];
    for (const [what, before] of cases) {
      const page = await open(browser, base + '?level=2', { before });
      await waitFrames(page, 10);
      await tap(page, kWidth / 2, kHeight / 2);
      await waitUntil(page, "Module.bsGameState === 'Start'");
      check(await state(page, 'Module.bsStorage') === 'memory', `${what}: storage ${await state(page, 'Module.bsStorage')}`);
      const said = page.messages.filter((m) => m.text.includes('kept in memory')).length;
      check(said === 1, `${what}: said ${said} times`);
      const note = await state(page, "getComputedStyle(document.getElementById('note')).display !== 'none' && document.getElementById('note').textContent");
      check(String(note).includes('progress will not be kept'), `${what}: the page says ${note}`);
      check((await settings(page))?.level === 2, `${what}: the level of the address is not in play`);
      check(problems(page).length === 0, `${what}: ${problems(page).join('\n')}`);
      await page.close();
    }
  });

  await test('a level from the address survives closing the browser; one that does not exist is left out', async () => {
    const page = await open(browser, base + '?level=2');
    await waitUntil(page, '(Module.bsSyncs ?? 0) >= 1');
    check(await state(page, 'Module.bsStorage') === 'indexeddb', 'no IndexedDB in a plain profile');
    await browser.close();
    browser = await launch(profile);
    const again = await open(browser, base);
    await waitFrames(again, 5);
    check((await settings(again))?.level === 2, `settings after reopening: ${JSON.stringify(await settings(again))}`);
    await again.close();
    const missing = await open(browser, base + '?level=9');
    await waitFrames(missing, 5);
    check(missing.messages.some((m) => m.text.includes('there is no level 9')), 'no word on the missing level');
    check((await settings(missing))?.level === 2, `a missing level was stored: ${JSON.stringify(await settings(missing))}`);
    checkClean(missing);
    await missing.close();
  });

  await test('installable: Chromium finds nothing missing', async () => {
    const page = await open(browser, base);
    await waitFrames(page, 3);
    await waitUntil(page, "navigator.serviceWorker.getRegistration().then((r) => r?.active?.state === 'activated')");
    const { installabilityErrors } = await page.cdp.send('Page.getInstallabilityErrors');
    check(installabilityErrors.length === 0, `installability: ${JSON.stringify(installabilityErrors)}`);
    const manifest = await state(page, "fetch('manifest.webmanifest').then((r) => r.json())");
    check(manifest.display === 'fullscreen' && manifest.orientation === 'portrait' && manifest.short_name && manifest.theme_color,
          `manifest: ${JSON.stringify(manifest)}`);
    for (const size of ['192x192', '512x512']) {
      const icon = manifest.icons.find((i) => i.sizes === size);
      check(icon, `no ${size} icon`);
      const loaded = await state(page, `new Promise((ok) => { const i = new Image(); i.onload = () => ok(i.naturalWidth + 'x' + i.naturalHeight); i.onerror = () => ok('none'); i.src = ${JSON.stringify(icon.src)}; })`);
      check(loaded === size, `icon ${icon.src}: ${loaded}`);
    }
    checkClean(page);
    await page.close();
  });

  await test('offline after one visit, and a new build plays from the next start', async () => {
    // A build of its own on a server of its own, so that the server can go away.
    const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'bricksiege-build-'));
    for (const f of fs.readdirSync(buildDir)) if (/^(index\.|sw\.js|manifest|icon-)/.test(f)) fs.copyFileSync(path.join(buildDir, f), path.join(copy, f));
    let own = await serve(copy);
    const url = own.url;
    try {
      const page = await open(browser, url);
      await waitFrames(page, 3);
      await waitUntil(page, "navigator.serviceWorker.getRegistration().then((r) => r?.active?.state === 'activated')");
      checkClean(page);
      await page.close();
      await own.close();
      const offline = await open(browser, url);
      await waitFrames(offline, 5);
      check(await state(offline, 'document.title') === 'Brick Siege', 'offline: not the game');
      checkClean(offline);
      await offline.close();
      // A new build: another page (marked) and another worker (another hash), served uncompressed.
      for (const f of ['index.html', 'sw.js']) for (const packed of ['.br', '.gz']) fs.rmSync(path.join(copy, f + packed), { force: true });
      fs.writeFileSync(path.join(copy, 'index.html'), fs.readFileSync(path.join(copy, 'index.html'), 'utf8').replace('<head>', '<head><script>window.bsNewBuild = true;</script>'));
      fs.writeFileSync(path.join(copy, 'sw.js'), fs.readFileSync(path.join(copy, 'sw.js'), 'utf8').replace(/bricksiege-[0-9a-f]+/, 'bricksiege-0123456789abcdef'));
      own = await serve(copy, new URL(url).port);
      const old = await open(browser, url);
      await waitFrames(old, 3);
      check(!(await state(old, 'window.bsNewBuild === true')), 'the new build took over at once');
      await waitUntil(old, 'navigator.serviceWorker.getRegistration().then((r) => !!r?.waiting)');
      await old.close();
      // The next start: no page of the old build is open any more.
      let next;
      for (let attempt = 0; attempt < 20; ++attempt) {
        next = await open(browser, url);
        if (await state(next, 'window.bsNewBuild === true')) break;
        await next.close();
        next = null;
        await sleep(250);
      }
      check(next, 'the new build never came');
      await waitFrames(next, 3);
      checkClean(next);
      await next.close();
    } finally {
      await own.close();
      fs.rmSync(copy, { recursive: true, force: true });
    }
  });

  await test('a first visit on a 9 Mbit/s link with 40 ms round trips: at most 1.5 MB before the first frame', async () => {
    const slow = await firstVisit(base, 9000, 40);
    const fast = await firstVisit(base, 0, 0);
    console.log(`     throttled: ${mb(slow.bytes)} MB on the wire, first frame at ${(slow.firstFrameMs / 1000).toFixed(2)} s (goal 2.5 s); ` +
                `unthrottled: ${mb(fast.bytes)} MB, ${(fast.firstFrameMs / 1000).toFixed(2)} s`);
    console.log(`     sent as: ${Object.entries(slow.encodings).map(([f, e]) => `${f} ${e}`).join(', ')}`);
    check(slow.bytes <= 1.5e6, `${mb(slow.bytes)} MB before the first frame`);
    for (const f of ['index.wasm', 'index.data', 'index.js']) check(['br', 'gzip'].includes(slow.encodings[f]), `${f} sent ${slow.encodings[f]}`);
    check(slow.problems.length === 0 && fast.problems.length === 0, [...slow.problems, ...fast.problems].join('\n'));
  });
} finally {
  await browser.close();
  await server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
const failed = results.filter((r) => !r).length;
console.log(`browser: ${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
