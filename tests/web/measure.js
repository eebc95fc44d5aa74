// The page's figures: its size, how soon the first frame is on the canvas
// after the load event, its pacing, and the browser's CPU while it plays the
// aquarium.
//   node tests/web/measure.js [SECONDS [LOADS]]   (default 60 s, 10 loads)
// ROUNDS (default 2): rounds of the CPU figures, alternating the pages.
// The site is FISHTANK_SITE (default build-web/site), built by tools/build/web.sh.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { pathToFileURL } = require('node:url');
const h = require('./harness');

const seconds = Number(process.argv[2] || 60);
const loads = Number(process.argv[3] || 10);
const WARM_UP_MS = 12_000;  // the aquarium is on the screen from about 5.6 s
const USER_HZ = 100;  // the unit of /proc/PID/stat's times on Linux

function sizes() {
  let raw = 0;
  let packed = 0;
  for (const name of fs.readdirSync(h.SITE).sort()) {
    const bytes = fs.readFileSync(path.join(h.SITE, name));
    const gz = zlib.gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    packed += gz;
    console.log(`  ${name.padEnd(14)} ${String(bytes.length).padStart(7)} bytes, ${String(gz).padStart(6)} gzipped`);
  }
  console.log(`  ${'the site'.padEnd(14)} ${String(raw).padStart(7)} bytes, ${String(packed).padStart(6)} gzipped (zlib, level 9)`);
}

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
}

// Milliseconds from the load event to the first frame on the canvas.
async function firstFrame(browser, url) {
  const { page } = await h.openPage(browser, url);
  await page.waitForFunction(() => performance.getEntriesByName('fishtank-first-frame').length > 0, { timeout: 10_000 });
  const ms = await page.evaluate(() => {
    const load = performance.getEntriesByType('navigation')[0].loadEventStart;
    return performance.getEntriesByName('fishtank-first-frame')[0].startTime - load;
  });
  await page.close();
  return ms;
}

// The browser's processes by their kind, with user + system time in ticks.
function processTimes(rootPid) {
  const children = new Map();
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const kind = (/--type=([a-z-]+)/.exec(cmd) || [null, 'browser'])[1];
      children.set(Number(pid), { parent: Number(fields[1]), kind, ticks: Number(fields[11]) + Number(fields[12]) });
    } catch {
      // gone meanwhile
    }
  }
  const totals = {};
  const visit = (pid) => {
    const p = children.get(pid);
    if (!p) return;
    totals[p.kind] = (totals[p.kind] || 0) + p.ticks;
    for (const [child, c] of children) if (c.parent === pid) visit(child);
  };
  visit(rootPid);
  return totals;
}

async function main() {
  console.log(`Size (${h.SITE}):`);
  sizes();

  const server = await h.startServer();
  const chromium = await h.launchBrowser();
  try {
    const file = pathToFileURL(path.join(h.SITE, 'fishtank.html')).href;
    for (const [what, url] of [['index.html from 127.0.0.1', `${server.url}/index.html`], ['fishtank.html from disk', file]]) {
      const ms = [];
      for (let i = 0; i < loads; ++i) ms.push(await firstFrame(chromium.browser, url));
      console.log(`First frame after the load event, ${what}: median ${median(ms).toFixed(1)} ms, ` +
        `${Math.min(...ms).toFixed(1)}-${Math.max(...ms).toFixed(1)} ms over ${loads} loads`);
    }
    // Pacing: frames shown against the virtual clock over 10 s of wall time.
    const { page } = await h.openPage(chromium.browser, `${server.url}/index.html`);
    await page.waitForFunction(() => window.fishtank.frame >= 10);
    const samples = await h.refreshes(page, 10_000);
    const [t0, f0] = samples[0];
    const [t1, f1] = samples.at(-1);
    const expected = (h.FRAMES_PER_SECOND * (t1 - t0)) / 1000;
    const lead = h.leads(samples);
    console.log(`Pacing: ${f1 - f0} frames in ${(t1 - t0).toFixed(1)} ms of ${samples.length} refreshes, ` +
      `${(((f1 - f0) / expected - 1) * 100).toFixed(3)} % from 70.086 a second; the frame shown wanders ` +
      `${(Math.max(...lead) - Math.min(...lead)).toFixed(2)} frames about the virtual clock`);
    await page.close();
  } finally {
    await chromium.close();
  }
  try {
    await cpuRounds(server);
  } finally {
    await server.close();
  }
}

// The least a page of this kind costs the same browser: one that only asks
// for every refresh of the display, and one that also puts one ImageData,
// its whole canvas, at each: 640x400 shown at 640x480 as the whole multiple
// is, or at the sharp page's canvas size and place in this 800x600 window
// (1280x800 brought down smoothly to 741x556) or on a phone. Laid out at the
// device's width, as the page is (a phone lays out a page without that at
// 980 CSS pixels and shows it smaller).
const FLOOR = (draw, [width, height, cssWidth, cssHeight, rendering] = [640, 400, 640, 480, 'pixelated']) =>
  'data:text/html,' + encodeURIComponent(`<!DOCTYPE html><meta name="viewport" content="width=device-width, initial-scale=1">
<body style="margin:0;background:#000;display:flex;
align-items:center;justify-content:center;height:100vh"><canvas id="c" width="${width}" height="${height}"
style="width:${cssWidth}px;height:${cssHeight}px;image-rendering:${rendering}"></canvas><script>
const c = document.getElementById("c").getContext("2d", { alpha: false });
const image = new ImageData(${width}, ${height}), pixels = new Uint32Array(image.data.buffer);
let n = 0;
const frame = () => { ++n; ${draw ? 'pixels.fill(0xff000000 | (n & 0xff)); c.putImageData(image, 0, 0);' : ''}
  requestAnimationFrame(frame); };
requestAnimationFrame(frame);
</script>`);

// A phone upright, 390x844 CSS pixels at 3 device pixels each: the sharp
// picture fills its width, 1170x876 device pixels, from a 1280x1200 canvas.
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// Share of one core over `seconds` after the warm-up, by kind of process, for
// each page in turn, round after round, so that the machine's other load
// falls on all of them alike.
async function cpuRounds(server) {
  const pages = [
    ['fishtank (aquarium)', `${server.url}/index.html`],
    ['fishtank, integer', `${server.url}/index.html?scaling=integer`],
    ['floor: refreshes only', FLOOR(false)],
    ['floor: canvas changed', FLOOR(true)],
    ['floor: sharp-size canvas', FLOOR(true, [1280, 800, 741, 556, 'auto'])],
    ['fishtank on a phone', `${server.url}/index.html`, PHONE],
    ['floor: phone canvas', FLOOR(true, [1280, 1200, 390, 292, 'auto']), PHONE],
  ];
  const rounds = Number(process.env.ROUNDS || 2);
  const results = new Map();
  for (let round = 1; round <= rounds; ++round) {
    for (const [what, url, viewport] of pages) {
      const own = await h.launchBrowser();
      try {
        const { page } = await h.openPage(own.browser, url, { viewport });
        for (const p of await own.browser.pages()) if (p !== page) await p.close();
        await new Promise((resolve) => setTimeout(resolve, WARM_UP_MS));
        const pid = own.browser.process().pid;
        const before = processTimes(pid);
        const t0 = process.hrtime.bigint();
        await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
        const after = processTimes(pid);
        const wall = Number(process.hrtime.bigint() - t0) / 1e9;
        const share = (kind) => (100 * ((after[kind] || 0) - (before[kind] || 0))) / USER_HZ / wall;
        const row = { renderer: share('renderer'), gpu: share('gpu-process'), browser: share('browser') };
        if (!results.has(what)) results.set(what, []);
        results.get(what).push(row);
        console.error(`round ${round}: ${what}: renderer ${row.renderer.toFixed(2)} %, gpu process ` +
          `${row.gpu.toFixed(2)} %, browser ${row.browser.toFixed(2)} %`);
      } finally {
        await own.close();
      }
    }
  }
  console.log(`CPU over ${seconds} s after ${WARM_UP_MS / 1000} s, user + system time as a share of one core, ` +
    `median of ${rounds} rounds (load average now ${fs.readFileSync('/proc/loadavg', 'utf8').split(' ')[0]}):`);
  // Each figure as its median and, in brackets, the least and the most.
  for (const [what, rows] of results) {
    const m = (k) => {
      const v = rows.map((r) => r[k]);
      return `${median(v).toFixed(2)} % (${Math.min(...v).toFixed(2)}-${Math.max(...v).toFixed(2)})`;
    };
    const sum = (r) => r.renderer + r.gpu + r.browser;
    const total = rows.map(sum);
    console.log(`  ${what.padEnd(22)} renderer ${m('renderer')}, gpu process ${m('gpu')}, browser ${m('browser')}, ` +
      `all ${median(total).toFixed(2)} % (${Math.min(...total).toFixed(2)}-${Math.max(...total).toFixed(2)})`);
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
