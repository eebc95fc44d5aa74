// What the page's tests share: the site on a static server of their own on
// 127.0.0.1, headless Chromium, the native build's frames to compare with,
// and the canvas's pixels.
'use strict';
const childProcess = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { PNG } = require('pngjs');
const puppeteer = require('puppeteer-core');

const ROOT = path.resolve(__dirname, '../..');
const SITE = path.resolve(process.env.FISHTANK_SITE || path.join(ROOT, 'build-web/site'));
const BINARY = path.resolve(process.env.FISHTANK_BINARY || path.join(ROOT, 'build/fishtank'));
const FRAMES_PER_SECOND = 70.086;

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

// Serves the site's files and nothing else; every request is noted.
async function startServer(root = SITE) {
  const requests = [];
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    requests.push(name);
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    requests,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(dir, 'chromium');
    if (fs.existsSync(candidate)) return candidate;
  }
  return '/usr/bin/chromium';
}

// Headless Chromium with a new empty profile, asking nothing of the network.
async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'fishtank-chromium-'));
  const args = [
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args, userDataDir: profile });
  return {
    browser,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A page in a window of its own, so that it stays visible beside the others,
// or in a tab; what it asks for and what goes wrong on its console are noted.
async function openPage(browser, url, { window = true } = {}) {
  const page = await browser.newPage(window ? { type: 'window' } : undefined);
  const requests = [];
  const errors = [];
  page.on('request', (r) => requests.push(r.url()));
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
  });
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('requestfailed', (r) => errors.push('request failed: ' + r.url()));
  await page.goto(url);
  return { page, requests, errors };
}

// Frame n as the native build renders it, RGBA; `keys` are --key values.
function nativeFrame(n, keys = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'fishtank-native-'));
  try {
    const args = ['--headless', '--frames', String(n + 1), '--dos-output', 'screen', '--capture-dir', dir,
      '--capture', 'rendered', '--capture-range', `${n}:${n}`];
    for (const k of keys) args.push('--key', k);
    childProcess.execFileSync(BINARY, args, { stdio: ['ignore', 'ignore', 'inherit'] });
    const png = PNG.sync.read(fs.readFileSync(path.join(dir, `frame-${String(n).padStart(6, '0')}.png`)));
    return { width: png.width, height: png.height, data: Buffer.from(png.data) };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The canvas's backing store and the frame it shows, read together.
async function canvasFrame(page) {
  const { frame, width, height, base64 } = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return { frame: window.fishtank.frame, width: canvas.width, height: canvas.height, base64: btoa(text) };
  });
  return { frame, width, height, data: Buffer.from(base64, 'base64') };
}

// [time, frame on the canvas] at each refresh of the display, for `ms`.
function refreshes(page, ms) {
  return page.evaluate((ms) => new Promise((resolve) => {
    const samples = [];
    const sample = (t) => {
      samples.push([t, window.fishtank.frame]);
      if (t - samples[0][0] < ms) requestAnimationFrame(sample); else resolve(samples);
    };
    requestAnimationFrame(sample);
  }), ms);
}

// How far the frames shown run ahead of the virtual clock at each refresh.
function leads(samples) {
  const [t0, f0] = samples[0];
  return samples.map(([t, f]) => f - f0 - (FRAMES_PER_SECOND * (t - t0)) / 1000);
}

module.exports = {
  SITE,
  BINARY,
  FRAMES_PER_SECOND,
  startServer,
  launchBrowser,
  openPage,
  nativeFrame,
  canvasFrame,
  refreshes,
  leads,
};
