// The browser page in real headless Chromium, served from 127.0.0.1 and
// opened from disk: exact frames, a real key, pacing, a hidden tab.
'use strict';
const assert = require('node:assert/strict');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');
const { pathToFileURL } = require('node:url');
const h = require('./harness');

const OWN_FILES = ['/index.html', '/fishtank.js', '/fishtank.wasm'];
const TIMEOUT = { timeout: 60_000, polling: 50 };

// Frames that show what a port gets wrong first: text fading through the
// palette, the raster bands that the timer's interrupts paint line by line,
// the text mode unrolling by its character height.
const EXACT_FRAMES = [
  { what: 'the opening page', frame: 100, keys: [], width: 640, columnColours: 1 },
  { what: 'the aquarium, raster bands on screen', frame: 395, keys: [], width: 640, columnColours: 20 },
  { what: 'the credits unrolling in text mode', frame: 800, keys: ['esc@400'], width: 720, columnColours: 1 },
];

// Distinct colours down the picture's first column.
function columnColours(image) {
  const colours = new Set();
  for (let y = 0; y < image.height; ++y) colours.add(image.data.readUInt32LE(y * image.width * 4));
  return colours.size;
}

function differentPixels(a, b) {
  let n = 0;
  for (let i = 0; i < a.length; i += 4) if (a.readUInt32LE(i) !== b.readUInt32LE(i)) ++n;
  return n;
}

async function expectFrame(page, c) {
  await page.waitForFunction((n) => window.fishtank.frame === n, TIMEOUT, c.frame);
  const shown = await h.canvasFrame(page);
  const native = h.nativeFrame(c.frame, c.keys);
  assert.equal(native.width, c.width, `native frame ${c.frame} is not ${c.what}`);
  assert.ok(columnColours(native) >= c.columnColours, `native frame ${c.frame} is not ${c.what}`);
  assert.equal(shown.frame, c.frame);
  assert.deepEqual([shown.width, shown.height], [native.width, native.height]);
  assert.ok(shown.data.equals(native.data), `${differentPixels(shown.data, native.data)} pixels differ`);
}

// What the canvas shows: the aquarium, a page of text on black, or text mode.
async function phase(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    if (canvas.width === 720) return 'text mode';
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let black = 0;
    for (let i = 0; i < data.length; i += 4) if ((data[i] | data[i + 1] | data[i + 2]) === 0) ++black;
    return black * 4 > data.length * 0.8 ? 'page' : 'aquarium';
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

describe('the page in headless Chromium', { concurrency: true }, () => {
  let server;
  let chromium;
  before(async () => {
    server = await h.startServer();
    chromium = await h.launchBrowser();
  });
  after(async () => {
    await chromium?.close();
    await server?.close();
  });

  // Only the site's own files are asked for, and nothing goes wrong on the console.
  async function open(query = '') {
    const opened = await h.openPage(chromium.browser, `${server.url}/index.html${query}`);
    opened.check = () => {
      for (const r of opened.requests) assert.ok(OWN_FILES.includes(new URL(r).pathname) && r.startsWith(server.url), r);
      assert.deepEqual(opened.errors, []);
    };
    return opened;
  }

  for (const c of EXACT_FRAMES) {
    const query = `?pause-at=${c.frame}${c.keys.map((k) => `&key=${k}`).join('')}`;
    it(`${query} shows frame ${c.frame} (${c.what}) as the native build renders it`, async () => {
      const opened = await open(query);
      await expectFrame(opened.page, c);
      opened.check();
      await opened.page.close();
    });
  }

  it('names what is wrong with its address, and shows nothing else', async () => {
    const { page, errors } = await h.openPage(chromium.browser, `${server.url}/index.html?key=esc@400&pause-at=ten`);
    await page.waitForFunction(() => !document.getElementById('error').hidden, TIMEOUT);
    const message = 'fishtank: pause-at: not a number: "ten"';
    assert.equal(await page.$eval('#error', (e) => e.textContent), message);
    assert.deepEqual(errors, [message]);
    assert.equal(await page.evaluate(() => window.fishtank.frame), 0);
    await page.close();
  });

  it('shows the picture at 4:3, centred, a whole multiple of 640x480 where it fits; fullscreen by F11, double-click or its button', async () => {
    const opened = await open();
    const { page } = opened;
    await page.waitForFunction(() => window.fishtank.frame > 0, TIMEOUT);
    const box = () => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      resolve([r.x, r.y, r.width, r.height].map((v) => Math.round(v * 10) / 10));
    })));
    // [width, height, device pixels a CSS pixel] and the picture's box in CSS pixels.
    const LAYOUTS = [
      [[800, 600, 1], [80, 60, 640, 480]],
      [[1920, 1080, 1], [320, 60, 1280, 960]],
      [[1000, 1000, 1], [180, 260, 640, 480]],
      [[800, 600, 2], [80, 60, 640, 480]],
      [[700, 500, 1.5], [136.7, 90, 426.7, 320]],
      [[500, 420, 1], [0, 22.5, 500, 375]],
      [[300, 600, 1], [0, 187.5, 300, 225]],
    ];
    for (const [[width, height, deviceScaleFactor], expected] of LAYOUTS) {
      await page.setViewport({ width, height, deviceScaleFactor });
      assert.deepEqual(await box(), expected, `${width}x${height} at ${deviceScaleFactor}`);
    }
    assert.equal(await page.$eval('#screen', (c) => getComputedStyle(c).imageRendering), 'pixelated');

    const fullscreen = () => page.evaluate(() => document.fullscreenElement !== null);
    const toggle = async (how, want) => {
      await how();
      await page.waitForFunction((want) => (document.fullscreenElement !== null) === want, TIMEOUT, want);
    };
    await page.setViewport({ width: 800, height: 600 });
    await toggle(() => page.keyboard.press('F11'), true);
    await toggle(() => page.keyboard.press('F11'), false);
    await toggle(() => page.mouse.click(20, 20, { clickCount: 2 }), true);
    await toggle(() => page.mouse.click(20, 20, { clickCount: 2 }), false);
    await toggle(() => page.click('#fullscreen'), true);
    assert.equal(await fullscreen(), true);
    opened.check();
    await page.close();
  });

  it('ends the aquarium on a real Esc: the closing page, then text mode', async () => {
    const opened = await open();
    const { page } = opened;
    await page.waitForFunction(() => window.fishtank.frame >= 420, TIMEOUT);
    assert.equal(await phase(page), 'aquarium');
    await page.keyboard.press('Escape');
    const seen = [];
    const giveUp = Date.now() + TIMEOUT.timeout;
    while (!(await page.evaluate(() => window.fishtank.ended))) {
      assert.ok(Date.now() < giveUp, `the program did not end; the canvas showed ${seen.join(', ')}`);
      const p = await phase(page);
      if (seen.at(-1) !== p) seen.push(p);
      await sleep(50);
    }
    const last = await phase(page);
    if (seen.at(-1) !== last) seen.push(last);
    assert.deepEqual(seen[0] === 'aquarium' ? seen.slice(1) : seen, ['page', 'text mode']);
    opened.check();
    await page.close();
  });

  it('takes no key whose code is not printable ASCII, such as "\u00c5scape" for Escape', async () => {
    const opened = await open();
    const { page } = opened;
    await page.waitForFunction(() => window.fishtank.frame >= 420, TIMEOUT);
    const at = await page.evaluate(() => {
      // Each would read "Escape" with its characters cut to seven bits.
      for (const code of ['\u00c5scape', 'Escape\u0100', 'Esc\u00e1pe']) {
        for (const type of ['keydown', 'keyup']) window.dispatchEvent(new KeyboardEvent(type, { code }));
      }
      return window.fishtank.frame;
    });
    await page.waitForFunction((at) => window.fishtank.frame >= at + 70, TIMEOUT, at);
    assert.equal(await phase(page), 'aquarium');
    opened.check();
    await page.close();
  });

  it('keeps to 70.086 frames a second of wall time, leaving out what the display cannot show evenly', async () => {
    const opened = await open();
    const { page } = opened;
    await page.waitForFunction(() => window.fishtank.frame >= 10, TIMEOUT);
    const samples = await h.refreshes(page, 10_000);
    const [t0, f0] = samples[0];
    const [t1, f1] = samples.at(-1);
    const expected = (h.FRAMES_PER_SECOND * (t1 - t0)) / 1000;
    assert.ok(Math.abs(f1 - f0 - expected) <= expected * 0.01, `${f1 - f0} frames in ${t1 - t0} ms`);
    // Each refresh shows the newest frame due: no bursts, no lag building up.
    const lead = h.leads(samples);
    assert.ok(Math.max(...lead) - Math.min(...lead) <= 3, `the frames shown wander by ${Math.max(...lead) - Math.min(...lead)}`);
    opened.check();
    await page.close();
  });

  it('stands still while its tab is hidden, and goes on from there', async () => {
    // Tabs of one window, so that one hides the other.
    const own = await h.launchBrowser();
    try {
      const opened = await h.openPage(own.browser, `${server.url}/index.html`, { window: false });
      const { page } = opened;
      await page.waitForFunction(() => window.fishtank.frame >= 20, TIMEOUT);
      await page.evaluate(() => {
        document.addEventListener('visibilitychange', () => {
          if (!document.hidden) window.shownAt = performance.now();
        });
      });
      const cover = await own.browser.newPage();
      await page.waitForFunction(() => document.hidden, TIMEOUT);
      const hidden = await page.evaluate(() => window.fishtank.frame);
      await sleep(1500);
      assert.equal(await page.evaluate(() => window.fishtank.frame), hidden);
      await cover.close();
      await page.bringToFront();
      const samples = await h.refreshes(page, 1000);
      // From the frame it stood at, as if the hidden time had not been (give
      // or take the refreshes around the moments it was hidden and shown).
      const [t, f] = samples[0];
      const due = hidden + (h.FRAMES_PER_SECOND * (t - (await page.evaluate(() => window.shownAt)))) / 1000;
      assert.ok(f <= due + 4, `went on at frame ${f}, ${(f - due).toFixed(1)} frames ahead of ${hidden} and the time since`);
      const lead = h.leads(samples);
      assert.ok(Math.max(...lead) - Math.min(...lead) <= 3, 'a burst of frames after the tab came back');
      assert.deepEqual(opened.errors, []);
    } finally {
      await own.close();
    }
  });

  it('plays as one file opened from disk', async () => {
    const c = EXACT_FRAMES[1];
    const file = pathToFileURL(path.join(h.SITE, 'fishtank.html')).href;
    const opened = await h.openPage(chromium.browser, `${file}?pause-at=${c.frame}`);
    await expectFrame(opened.page, c);
    for (const r of opened.requests) assert.ok(r.startsWith(file) || r.startsWith('data:'), r);
    assert.deepEqual(opened.errors, []);
    await opened.page.close();
  });
});
