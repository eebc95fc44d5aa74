// What the page's tests share: the site on a static server of their own on
// 127.0.0.1, headless Chromium or Firefox, the native build's frames to
// compare with, and the picture's pixels.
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

const TYPES = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

// Serves the site's files and nothing else, on the port given or any;
// every request is noted.
async function startServer(root = SITE, host = '127.0.0.1', port = 0) {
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
  await new Promise((resolve) => server.listen(port, '127.0.0.1', resolve));
  return {
    url: `http://${host}:${server.address().port}`,
    requests,
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();  // the browser's idle ones too, so that it is gone at once
    }),
  };
}

// The browsers, as Debian installs them; CHROMIUM or FIREFOX name others.
const BROWSERS = {
  chromium: { name: 'Chromium', variable: 'CHROMIUM', program: 'chromium' },
  firefox: { name: 'Firefox', variable: 'FIREFOX', program: 'firefox-esr' },
};

function findBrowser(kind) {
  const { variable, program } = BROWSERS[kind];
  if (process.env[variable]) return process.env[variable];
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(dir, program);
    if (fs.existsSync(candidate)) return candidate;
  }
  return `/usr/bin/${program}`;
}

// A headless browser with a new empty profile, asking nothing of the
// network: Chromium over its own protocol, Firefox over WebDriver BiDi.
async function launchBrowser(kind = 'chromium') {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `fishtank-${kind}-`));
  const browser = kind === 'firefox' ? await launchFirefox(profile) : await launchChromium(profile);
  return {
    browser,
    kind,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

function launchFirefox(profile) {
  return puppeteer.launch({
    browser: 'firefox',
    executablePath: findBrowser('firefox'),
    headless: true,
    userDataDir: profile,
    extraPrefsFirefox: { 'network.captive-portal-service.enabled': false, 'network.connectivity-service.enabled': false },
  });
}

function launchChromium(profile) {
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
  return puppeteer.launch({ executablePath: findBrowser('chromium'), headless: true, args, userDataDir: profile });
}

// A page in a window of its own, so that it stays visible beside the others,
// or in a tab, at the viewport given; what it asks for and what goes wrong on its console are noted.
async function openPage(browser, url, { window = true, viewport = null } = {}) {
  const page = await browser.newPage(window ? { type: 'window' } : undefined);
  if (viewport) await page.setViewport(viewport);  // first: a change of touch or mobile loads the page again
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
    // Settings where none are, whoever runs the tests.
    const env = { ...process.env, XDG_CONFIG_HOME: path.join(dir, 'no-settings') };
    childProcess.execFileSync(BINARY, args, { stdio: ['ignore', 'ignore', 'inherit'], env });
    const png = PNG.sync.read(fs.readFileSync(path.join(dir, `frame-${String(n).padStart(6, '0')}.png`)));
    return { width: png.width, height: png.height, data: Buffer.from(png.data) };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The frame on display as the page gives it (window.fishtank.picture()),
// with its number, read together; `mismatches` counts the picture's pixels
// that the canvas, at whatever size it has, does not show at their centres.
async function shownFrame(page) {
  const { frame, width, height, base64, mismatches } = await page.evaluate(() => {
    const picture = window.fishtank.picture();
    const canvas = document.getElementById('screen');
    const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const sx = canvas.width / picture.width, sy = canvas.height / picture.height;
    let mismatches = 0;
    for (let y = 0; y < picture.height; ++y) {
      const row = Math.floor((y + 0.5) * sy) * canvas.width;
      for (let x = 0; x < picture.width; ++x) {
        const i = (y * picture.width + x) * 4, j = (row + Math.floor((x + 0.5) * sx)) * 4;
        if (shown[j] !== picture.data[i] || shown[j + 1] !== picture.data[i + 1] || shown[j + 2] !== picture.data[i + 2]) ++mismatches;
      }
    }
    const data = picture.data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return { frame: window.fishtank.frame, width: picture.width, height: picture.height, base64: btoa(text), mismatches };
  });
  return { frame, width, height, data: Buffer.from(base64, 'base64'), mismatches };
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

// The native build's icon of that size, RGBA, drawn by its icon tool.
function nativeIcon(size) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'fishtank-icon-'));
  try {
    const file = path.join(dir, 'icon.png');
    childProcess.execFileSync(path.join(path.dirname(BINARY), 'fishtank_icon'), [String(size), file]);
    return PNG.sync.read(fs.readFileSync(file));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The native build's version, "1.0.0", from the first line of its --version.
function nativeVersion() {
  const text = childProcess.execFileSync(BINARY, ['--version'], { encoding: 'utf8' });
  return /^fishtank (\S+)/.exec(text)[1];
}

module.exports = {
  SITE,
  BINARY,
  FRAMES_PER_SECOND,
  startServer,
  launchBrowser,
  openPage,
  BROWSERS,
  nativeFrame,
  nativeIcon,
  nativeVersion,
  shownFrame,
  refreshes,
  leads,
};
