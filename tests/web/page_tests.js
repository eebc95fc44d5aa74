// The browser page's tests in one real headless browser (chromium.test.js
// and firefox.test.js run them, side by side), served from 127.0.0.1 and
// opened from disk: exact frames, a real key, a touch screen, pacing, the
// picture's size and sharpness, the page's own keys, embedded in another
// site; in Chromium also a hidden tab, less motion, offline and installable.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');
const { pathToFileURL } = require('node:url');
const childProcess = require('node:child_process');
const { PNG } = require('pngjs');
const h = require('./harness');

const OWN_FILES = ['/index.html', '/fishtank.js', '/fishtank.wasm', '/icon.svg', '/icon-180.png', '/icon-192.png',
  '/icon-512.png', '/LICENSE.txt', '/manifest.webmanifest', '/service_worker.js'];
const TIMEOUT = { timeout: 60_000, polling: 50 };
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const PHONE_ACROSS = { ...PHONE, width: 844, height: 390 };

// Frames that show what a port gets wrong first: text fading through the
// palette, the raster bands that the timer's interrupts paint line by line,
// the text mode unrolling by its character height; each on a canvas of
// another size, then, still paused, in another window at each scaling.
const EXACT_FRAMES = [
  { what: 'the opening page', frame: 100, keys: [], width: 640, columnColours: 1, scaling: 'sharp',
    viewport: { width: 1280, height: 800, deviceScaleFactor: 1 },
    then: { width: 800, height: 600, deviceScaleFactor: 1.5 } },
  { what: 'the aquarium, raster bands on screen', frame: 395, keys: [], width: 640, columnColours: 20,
    scaling: 'nearest', viewport: PHONE, then: PHONE_ACROSS },
  { what: 'the credits unrolling in text mode', frame: 800, keys: ['esc@400'], width: 720, columnColours: 1,
    scaling: 'integer', viewport: { width: 800, height: 600, deviceScaleFactor: 2 },
    then: { width: 1000, height: 700, deviceScaleFactor: 1 } },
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

async function expectFrame(page, c, native = h.nativeFrame(c.frame, c.keys)) {
  await until(page, (n) => window.fishtank.frame === n, c.frame);
  const shown = await h.shownFrame(page);
  assert.equal(native.width, c.width, `native frame ${c.frame} is not ${c.what}`);
  assert.ok(columnColours(native) >= c.columnColours, `native frame ${c.frame} is not ${c.what}`);
  assert.equal(shown.frame, c.frame);
  assert.deepEqual([shown.width, shown.height], [native.width, native.height]);
  assert.ok(shown.data.equals(native.data), `${differentPixels(shown.data, native.data)} pixels differ`);
  assert.equal(shown.mismatches, 0, 'pixels of the picture that the canvas does not show');
}

// What the picture shows: the aquarium, a page of text on black, or text mode.
async function phase(page) {
  return page.evaluate(() => {
    const picture = window.fishtank.picture();
    if (picture === null) return 'nothing';
    if (picture.width === 720) return 'text mode';
    let black = 0;
    for (let i = 0; i < picture.data.length; i += 4) if ((picture.data[i] | picture.data[i + 1] | picture.data[i + 2]) === 0) ++black;
    return black * 4 > picture.data.length * 0.8 ? 'page' : 'aquarium';
  });
}

// The phases the picture goes through until the program has ended.
async function phasesToTheEnd(page) {
  const seen = [];
  const giveUp = Date.now() + TIMEOUT.timeout;
  for (;;) {
    const ended = await page.evaluate(() => window.fishtank.ended);
    const p = await phase(page);
    if (seen.at(-1) !== p) seen.push(p);
    if (ended) return seen[0] === 'aquarium' ? seen.slice(1) : seen;
    assert.ok(Date.now() < giveUp, `the program did not end; the picture showed ${seen.join(', ')}`);
    await sleep(50);
  }
}

// The picture's box in CSS pixels, after the next layout.
function box(page, selector = '#screen') {
  return page.evaluate((selector) => new Promise((resolve) => requestAnimationFrame(() => {
    const r = document.querySelector(selector).getBoundingClientRect();
    resolve([r.x, r.y, r.width, r.height]);
  })), selector);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits until fn, run in the page, is true; a failure names what it waited for.
async function until(page, fn, ...args) {
  try {
    await page.waitForFunction(fn, TIMEOUT, ...args);
  } catch (e) {
    throw new Error(`waiting for ${fn}${args.length ? ` (${args.join(', ')})` : ''}: ${e.message}`);
  }
}

module.exports = function pageTests(kind) {
  describe(`the page in headless ${h.BROWSERS[kind].name}`, { concurrency: true }, () => {
    let server;
    let browser;
    before(async () => {
      server = await h.startServer();
      browser = await h.launchBrowser(kind);
    });
    after(async () => {
      await browser?.close();
      await server?.close();
    });
    const chromiumOnly = { skip: kind !== 'chromium' && 'Chromium only' };

    // Only the site's own files are asked for, and nothing goes wrong on the console.
    async function open(query = '', viewport = null, where = browser) {
      const opened = await h.openPage(where.browser, `${server.url}/index.html${query}`, { viewport });
      opened.check = () => {
        for (const r of opened.requests) assert.ok(OWN_FILES.includes(new URL(r).pathname) && r.startsWith(server.url), r);
        assert.deepEqual(opened.errors, []);
      };
      return opened;
    }

    for (const c of EXACT_FRAMES) {
      const query = `?pause-at=${c.frame}${c.keys.map((k) => `&key=${k}`).join('')}&scaling=${c.scaling}`;
      it(`${query} shows frame ${c.frame} (${c.what}) as the native build renders it, and again at every size and scaling`, async () => {
        const opened = await open(query, c.viewport);
        const native = h.nativeFrame(c.frame, c.keys);
        await expectFrame(opened.page, c, native);
        await opened.page.setViewport(c.then);
        await box(opened.page);
        const widths = new Set();
        for (let i = 0; i < 3; ++i) {
          await expectFrame(opened.page, c, native);
          widths.add(await opened.page.$eval('#screen', (e) => e.width));
          await opened.page.keyboard.press('F2');
        }
        assert.equal(await opened.page.evaluate(() => window.fishtank.scaling), c.scaling);
        assert.equal(widths.size, 2, 'the sharp canvas is a multiple of the frame, the others are the frame');
        opened.check();
        await opened.page.close();
      });
    }

    // The standard run through every phase, paused after its 3,000th frame:
    // the digest is the one docs/command-line.md publishes, and each frame's
    // own in the range is the native build's.
    it('gives the published digest of the standard run, and each frame\'s as the native build does', async () => {
      const docs = fs.readFileSync(path.join(__dirname, '../../docs/command-line.md'), 'utf8');
      const reference = docs.match(/^ {4}([0-9a-f]{64} frames 0-2999)$/m)[1];
      const native = childProcess.execFileSync(h.BINARY, ['--headless', '--frames', '3000', '--key', 'esc@1500',
        '--digest', '--digest-range', '1499:1500'], { encoding: 'utf8' });
      const opened = await open('?key=esc@1500&pause-at=2999&digest-range=1499:1500');
      await opened.page.waitForFunction(() => window.fishtank.frame === 2999,
        { timeout: 300_000, polling: 500 });
      const digest = await opened.page.evaluate(() => window.fishtank.digest());
      assert.equal(`${digest.sha256} frames ${digest.frames}`, reference);
      assert.equal(digest.text, native);
      assert.deepEqual(Object.keys(digest.each), ['1499', '1500']);
      assert.equal(await opened.page.evaluate(() => window.fishtank.digest().text), native, 'held at its pause, nothing is added');
      opened.check();
      await opened.page.close();
    });

    it('names what is wrong with its address, and shows nothing else', async () => {
      const { page, errors } = await h.openPage(browser.browser, `${server.url}/index.html?key=esc@400&pause-at=ten`);
      await until(page, () => !document.getElementById('error').hidden);
      const message = 'fishtank: pause-at: not a number: "ten"';
      assert.equal(await page.$eval('#error', (e) => e.textContent), message);
      assert.deepEqual(errors, [message]);
      assert.equal(await page.evaluate(() => [window.fishtank.frame, window.fishtank.picture()]).then(JSON.stringify), '[0,null]');
      await page.close();
    });

    it('ends the aquarium on a real Esc: the closing page, then text mode; a key then leaves the show', async () => {
      const opened = await open();
      const { page } = opened;
      await until(page, () => window.fishtank.frame >= 420);
      assert.equal(await phase(page), 'aquarium');
      await page.keyboard.press('Escape');
      assert.deepEqual(await phasesToTheEnd(page), ['page', 'text mode']);
      assert.equal(await page.evaluate(() => window.fishtank.over), false);
      await page.keyboard.press('KeyA');
      await until(page, () => window.fishtank.over);
      assert.equal(await page.$eval('#again', (e) => e.hidden), false);
      opened.check();
      await page.close();
    });

    it('takes no key whose code is not printable ASCII, such as "\u00c5scape" for Escape', async () => {
      const opened = await open();
      const { page } = opened;
      await until(page, () => window.fishtank.frame >= 420);
      const at = await page.evaluate(() => {
        // Each would read "Escape" with its characters cut to seven bits.
        for (const code of ['\u00c5scape', 'Escape\u0100', 'Esc\u00e1pe']) {
          for (const type of ['keydown', 'keyup']) window.dispatchEvent(new KeyboardEvent(type, { code }));
        }
        return window.fishtank.frame;
      });
      await until(page, (at) => window.fishtank.frame >= at + 70, at);
      assert.equal(await phase(page), 'aquarium');
      opened.check();
      await page.close();
    });

    it('keeps to 70.086 frames a second of wall time, leaving out what the display cannot show evenly', async () => {
      const opened = await open();
      const { page } = opened;
      await until(page, () => window.fishtank.frame >= 10);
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

    // On a phone, upright and across: the picture fills it, sharp; a swipe,
    // a long press and a double tap do not end the aquarium, a tap does,
    // and a tap at the end leaves the show. In a browser of its own, one
    // after the other: only the window in front is let into fullscreen.
    it('on a touch screen 390x844 and 844x390: fills it, sharp; a tap is Esc, a double tap fullscreen, a swipe goes nowhere', async () => {
      const own = await h.launchBrowser(kind);
      after(() => own.close());
      for (const viewport of [PHONE, PHONE_ACROSS]) {
        const opened = await open('', viewport, own);
        const { page } = opened;
        await until(page, () => window.fishtank.frame >= 420);
        const [x, y, width, height] = await box(page);
        assert.ok(Math.abs(width / height - 4 / 3) < 0.01, `${width}x${height} is not 4:3`);
        assert.ok(width >= 0.95 * viewport.width || height >= 0.95 * viewport.height, `${width}x${height}`);
        for (const control of ['#pause', '#fullscreen']) {
          const [cx, cy, cw, ch] = await box(page, control);
          assert.ok(cx >= x + width || cy >= y + height, `${control} covers the picture`);
          assert.ok(cx + cw <= viewport.width && cy + ch <= viewport.height, `${control} is off the screen`);
        }
        await expectSharp(page, [x, y, width, height]);

        const where = () => page.evaluate(() => [location.href, history.length, scrollX, scrollY]);
        const before = await where();
        const midX = x + width / 2, midY = y + height / 2;
        for (const [dx, dy] of [[width * 0.4, 0], [-width * 0.4, 0], [0, height * 0.4]]) {
          await page.touchscreen.touchStart(midX - dx, midY - dy);
          for (let i = 1; i <= 5; ++i) await page.touchscreen.touchMove(midX - dx + (2 * dx * i) / 5, midY - dy + (2 * dy * i) / 5);
          await page.touchscreen.touchEnd();
        }
        await page.touchscreen.touchStart(midX, midY);
        await sleep(800);
        await page.touchscreen.touchEnd();
        for (const want of [true, false]) {
          await page.touchscreen.tap(midX, midY);
          await page.touchscreen.tap(midX, midY);
          await until(page, (want) => (document.fullscreenElement !== null) === want, want);
        }
        await sleep(500);  // longer than a tap waits for a second one
        assert.deepEqual(await where(), before);
        assert.equal(await phase(page), 'aquarium');

        await page.touchscreen.tap(midX, midY);
        assert.deepEqual(await phasesToTheEnd(page), ['page', 'text mode']);
        await page.touchscreen.tap(midX, midY);
        await until(page, () => window.fishtank.over);
        opened.check();
        await page.close();
      }
    });

    // Inside each picture pixel, the device pixels it covers whole are its
    // colour: only its edges are blended. Paused meanwhile, the page's
    // message hidden.
    async function expectSharp(page, [x, y, width, height]) {
      await page.keyboard.press('KeyP');
      await until(page, () => window.fishtank.paused);
      await page.evaluate(() => new Promise((resolve) => {
        document.getElementById('message').hidden = true;
        requestAnimationFrame(() => requestAnimationFrame(resolve));
      }));
      const picture = await h.shownFrame(page);
      const shot = PNG.sync.read(await page.screenshot());
      await page.keyboard.press('KeyP');
      const ratio = shot.width / (await page.evaluate(() => innerWidth));
      const sx = (width * ratio) / picture.width, sy = (height * ratio) / picture.height;
      // Where the browser put the picture's edges, give or take a device pixel.
      const tries = [];
      for (const dl of [-1, 0, 1]) for (const dt of [-1, 0, 1]) tries.push(blurs(Math.round(x * ratio) + dl, Math.round(y * ratio) + dt));
      const { inside, blurred, worst } = tries.reduce((a, b) => (b.blurred < a.blurred ? b : a));
      function blurs(left, top) {
        let blurred = 0, inside = 0;
        const worst = [];
        for (let py = 0; py < picture.height; ++py) {
          for (let px = 0; px < picture.width; ++px) {
            const want = picture.data.subarray((py * picture.width + px) * 4, (py * picture.width + px) * 4 + 3);
            for (let dy = Math.ceil(py * sy - 0.01); dy + 1 <= (py + 1) * sy + 0.01; ++dy) {
              for (let dx = Math.ceil(px * sx - 0.01); dx + 1 <= (px + 1) * sx + 0.01; ++dx) {
                const i = ((top + dy) * shot.width + left + dx) * 4;
                const off = Math.max(...[0, 1, 2].map((c) => Math.abs(shot.data[i + c] - want[c])));
                ++inside;
                if (off > 2) {
                  ++blurred;
                  if (worst.length < 3) worst.push(`(${dx},${dy}) for (${px},${py}) off by ${off}`);
                }
              }
            }
          }
        }
        return { inside, blurred, worst };
      }
      assert.ok(inside >= picture.width * picture.height * 0.5, `${inside} device pixels inside picture pixels`);
      assert.equal(blurred, 0, `of ${inside} device pixels inside picture pixels: ${worst.join(', ')}`);
    }

    it('shows the picture at 4:3 as large as fits, its controls beside it; fullscreen by F11, double-click or its button', async () => {
      const opened = await open();
      const { page } = opened;
      await until(page, () => window.fishtank.frame > 0);
      // The window [width, height, device pixels a CSS pixel], the scaling,
      // and the picture's box in CSS pixels: controls below where the window
      // is 4:3 or taller, at the side where it is wider.
      const LAYOUTS = [
        [[1280, 800, 1], 'sharp', [107, 0, 1066, 800]],
        [[800, 600, 1], 'sharp', [29, 0, 741, 556]],
        [[300, 600, 1], 'nearest', [0, 187, 300, 225]],
        [[1920, 1080, 1], 'integer', [320, 60, 1280, 960]],
        [[700, 500, 1.5], 'integer', [136.7, 90, 426.7, 320]],
        [[500, 420, 1], 'integer', [0, 0, 500, 375]],
      ];
      for (const [[width, height, deviceScaleFactor], scaling, expected] of LAYOUTS) {
        await page.setViewport({ width, height, deviceScaleFactor });
        while ((await page.evaluate(() => window.fishtank.scaling)) !== scaling) await page.keyboard.press('F2');
        const picture = await box(page);
        assert.deepEqual(picture.map((v) => Math.round(v * 10) / 10), expected, `${width}x${height} at ${deviceScaleFactor}, ${scaling}`);
        const [x, y, w, hh] = picture;
        for (const control of ['#pause', '#fullscreen']) {
          const [cx, cy] = await box(page, control);
          assert.ok(cx >= x + w || cy >= y + hh, `${control} covers the picture at ${width}x${height}`);
        }
      }
      assert.equal(await page.$eval('#screen', (c) => getComputedStyle(c).imageRendering), 'pixelated');

      if (kind !== 'chromium') return opened.page.close();  // headless Firefox has no fullscreen
      const toggle = async (how, want) => {
        await how();
        await until(page, (want) => (document.fullscreenElement !== null) === want, want);
      };
      await page.setViewport({ width: 800, height: 600 });
      await toggle(() => page.keyboard.press('F11'), true);
      await toggle(() => page.keyboard.press('F11'), false);
      await toggle(() => page.mouse.click(20, 20, { clickCount: 2 }), true);
      await toggle(() => page.mouse.click(20, 20, { clickCount: 2 }), false);
      await toggle(() => page.click('#fullscreen'), true);
      assert.equal(await page.evaluate(() => window.fishtank.over || window.fishtank.ended), false, 'a click is not Esc');
      opened.check();
      await page.close();
    });

    it("has the window's keys: P and its button pause, . steps, F2 scaling, F3 scan lines, F1 and ? the keys, each said on the picture", async () => {
      const opened = await open();
      const { page } = opened;
      await until(page, () => window.fishtank.frame >= 10);
      const said = () => page.$eval('#message', (m) => (m.hidden ? '' : m.textContent));
      const frame = () => page.evaluate(() => window.fishtank.frame);

      await page.keyboard.press('KeyP');
      await until(page, () => window.fishtank.paused);
      assert.match(await said(), /^Paused/);
      const paused = await frame();
      await sleep(300);
      assert.equal(await frame(), paused, 'the picture went on while paused');
      for (let i = 1; i <= 3; ++i) {
        await page.keyboard.press('Period');
        await until(page, (n) => window.fishtank.frame === n, paused + i);
      }
      await sleep(300);
      assert.equal(await frame(), paused + 3, 'a step is one frame');
      await page.click('#pause');
      await until(page, (n) => !window.fishtank.paused && window.fishtank.frame > n + 5, paused + 3);
      assert.equal(await page.$eval('#pause', (b) => b.getAttribute('aria-label')), 'Pause');

      const KEYS = [
        ['F2', 'Scaling: nearest', () => document.getElementById('screen').width === 640],
        ['F2', 'Scaling: integer', () => document.getElementById('screen').width === 640],
        ['F2', 'Scaling: sharp', () => document.getElementById('screen').width > 640],
        ['F3', 'Scan lines on', () => document.getElementById('picture').classList.contains('scanlines')],
        ['F3', 'Scan lines off', () => !document.getElementById('picture').classList.contains('scanlines')],
      ];
      for (const [key, message, check] of KEYS) {
        await page.keyboard.press(key);
        assert.equal(await said(), message);
        assert.ok(await page.evaluate(check), `${key}: ${message}`);
      }
      for (const press of [() => page.keyboard.press('F1'), async () => {
        await page.keyboard.down('ShiftLeft');
        await page.keyboard.press('Slash');
        await page.keyboard.up('ShiftLeft');
      }]) {
        await page.keyboard.press('F3');
        await press();
        assert.match(await said(), /^P pause, \. one frame, F2 scaling/);
        assert.ok((await said()).endsWith(' fishtank ' + h.nativeVersion()), await said());
        assert.equal(await page.evaluate(() => window.fishtank.version), h.nativeVersion());
      }
      assert.equal(await phase(page) !== 'nothing' && !(await page.evaluate(() => window.fishtank.ended)), true);
      opened.check();
      await page.close();
    });

    it('starts paused, with a play control, where the viewer asks for less motion', chromiumOnly, async () => {
      const page = await browser.browser.newPage({ type: 'window' });
      await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
      await page.goto(`${server.url}/index.html`);
      await until(page, () => window.fishtank.paused && window.fishtank.picture() !== null);
      const first = await page.evaluate(() => window.fishtank.frame);
      await sleep(300);
      assert.equal(await page.evaluate(() => window.fishtank.frame), first);
      assert.equal(await page.$eval('#pause', (b) => b.getAttribute('aria-label')), 'Play');
      await page.click('#pause');
      await until(page, (n) => window.fishtank.frame > n, first);
      await page.close();
    });

    it('stands still while its tab is hidden, and goes on from there', chromiumOnly, async () => {
      // Tabs of one window, so that one hides the other.
      const own = await h.launchBrowser(kind);
      try {
        const opened = await h.openPage(own.browser, `${server.url}/index.html`, { window: false });
        const { page } = opened;
        await until(page, () => window.fishtank.frame >= 20);
        await page.evaluate(() => {
          document.addEventListener('visibilitychange', () => {
            if (!document.hidden) window.shownAt = performance.now();
          });
        });
        const cover = await own.browser.newPage();
        await until(page, () => document.hidden);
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

    it('is installable, and plays offline after one visit; a new build takes the old one\'s place', chromiumOnly, async () => {
      // A copy of the site, so that it can change, on a server of its own.
      const root = fs.mkdtempSync(path.join(os.tmpdir(), 'fishtank-site-'));
      fs.cpSync(h.SITE, root, { recursive: true });
      let site = await h.startServer(root);
      const port = new URL(site.url).port;
      const opened = await h.openPage(browser.browser, `${site.url}/index.html`);
      const { page } = opened;
      try {
        const caches = () => page.evaluate(() => caches.keys());
        await page.evaluate(() => navigator.serviceWorker.ready);
        const [first] = await caches();
        assert.match(first, /^fishtank http:\/\/127\.0\.0\.1:\d+\/ [0-9a-f]{16}$/);
        const cdp = await page.createCDPSession();
        const manifest = await cdp.send('Page.getAppManifest');
        assert.deepEqual(manifest.errors, []);
        assert.equal(JSON.parse(manifest.data).name, 'fishtank');
        assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);

        await site.close();
        await page.reload();
        await until(page, () => window.fishtank.frame >= 10);
        assert.equal(await page.$eval('#error', (e) => e.hidden), true);

        // Another build, half put up: its worker is there, one of its files
        // not yet. The worker does not install, and the files kept stay.
        const worker = path.join(root, 'service_worker.js');
        const wasm = path.join(root, 'fishtank.wasm');
        const built = fs.readFileSync(wasm);
        fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(/const VERSION = '[0-9a-f]+'/, "const VERSION = '0123456789abcdef'"));
        fs.writeFileSync(wasm, Buffer.concat([built, Buffer.from([0])]));
        site = await h.startServer(root, '127.0.0.1', Number(port));
        const installed = () => page.evaluate(async () => {
          const r = await navigator.serviceWorker.getRegistration();
          await r.update();
          const w = r.installing;
          if (w === null) return 'nothing to install';
          if (w.state === 'installing') await new Promise((resolve) => w.addEventListener('statechange', resolve, { once: true }));
          return w.state;
        });
        assert.equal(await installed(), 'redundant');
        assert.deepEqual(await caches(), [first]);

        // All of it: the new worker replaces the files kept.
        fs.writeFileSync(wasm, built);
        assert.notEqual(await installed(), 'redundant');
        await until(page, () => caches.keys().then((k) => k.length === 1 && k[0].endsWith(' 0123456789abcdef')));
        assert.deepEqual(opened.errors.filter((e) => !e.startsWith('request failed')), []);
      } finally {
        await page.close();
        await site.close();
        fs.rmSync(root, { recursive: true, force: true });
      }
    });

    it('plays embedded in a page of another origin, which drives it by messages; others are not heard', async () => {
      // The host page on another port: another origin. Its second frame, of
      // the host's origin, is not the embedding window.
      const root = fs.mkdtempSync(path.join(os.tmpdir(), 'fishtank-host-'));
      const siteOrigin = server.url;
      fs.writeFileSync(path.join(root, 'host.html'), `<!DOCTYPE html><meta charset="utf-8"><title>host</title>
<link rel="icon" href="data:,">
<iframe id="show" src="${siteOrigin}/index.html?digest" allow="fullscreen" width="640" height="480"></iframe>
<iframe id="other" srcdoc="<p>other</p>"></iframe>
<script>
  let next = 0;
  window.heard = [];
  addEventListener('message', (e) => window.heard.push(e.data.id));
  function ask(command) {
    const id = ++next;
    return new Promise((resolve) => {
      addEventListener('message', function answer(e) {
        if (e.origin !== ${JSON.stringify(siteOrigin)} || e.data.id !== id) return;
        removeEventListener('message', answer);
        resolve(e.data);
      });
      frames[0].postMessage(Object.assign({ id }, command), ${JSON.stringify(siteOrigin)});
    });
  }
  window.ask = ask;
  window.fromOther = (command) => document.getElementById('other').contentWindow.eval(
    'parent.frames[0].postMessage(' + JSON.stringify(command) + ', "*")');
</script>`);
      const host = await h.startServer(root);
      const opened = await h.openPage(browser.browser, `${host.url}/host.html`);
      const { page } = opened;
      try {
        const ask = (command) => page.evaluate((c) => window.ask(c), command);
        await until(page, () => window.ask({ fishtank: 'status' }).then((s) => s.frame >= 420));
        const picture = await page.evaluate(() => window.ask({ fishtank: 'picture' }).then(({ picture: p }) =>
          [p instanceof ImageData, p.width, p.height, p.data.length]));
        assert.deepEqual(picture, [true, 640, 400, 640 * 400 * 4]);
        const { digest } = await ask({ fishtank: 'digest' });
        assert.match(`${digest.sha256} ${digest.frames}`, /^[0-9a-f]{64} 0-\d+$/);
        assert.ok(Number(digest.frames.split('-')[1]) >= 420, digest.frames);

        await page.evaluate(() => window.fromOther({ fishtank: 'key', code: 'Escape' }));
        await sleep(500);
        const pause = await ask({ fishtank: 'pause', paused: true });
        assert.deepEqual([pause.paused, pause.ended], [true, false]);
        // Each step answers with the frame it showed, which the picture then holds.
        await sleep(300);
        const paused = (await ask({ fishtank: 'status' })).frame;
        assert.equal((await ask({ fishtank: 'step' })).frame, paused + 1);
        assert.equal((await ask({ fishtank: 'step' })).frame, paused + 2);
        assert.equal((await ask({ fishtank: 'picture' })).frame, paused + 2);
        assert.equal((await ask({ fishtank: 'status' })).version, h.nativeVersion());
        const unknown = await ask({ fishtank: 'rewind' });
        assert.deepEqual([unknown.fishtank, unknown.error, unknown.paused], ['rewind', 'unknown command: "rewind"', true]);
        // While paused no key reaches the machine: the queue fills, and a
        // key that finds it full is not taken.
        const flood = await page.evaluate(() => Promise.all(Array.from({ length: 100 },
          () => window.ask({ fishtank: 'key', code: 'KeyA' }).then((s) => s.taken))));
        const taken = flood.filter((t) => t).length;
        assert.ok(taken > 0 && taken <= 16, `${taken} of 100 keys taken while paused`);
        assert.deepEqual(flood.slice(taken), Array(100 - taken).fill(false), 'once one is refused, all after it are');
        assert.equal((await ask({ fishtank: 'pause', paused: false })).paused, false);
        // The page's own keys do what the viewer's do; fullscreen needs the viewer.
        assert.deepEqual(await ask({ fishtank: 'key', code: 'KeyP' }).then((s) => [s.taken, s.paused]), [true, true]);
        assert.deepEqual(await ask({ fishtank: 'key', code: 'Pause' }).then((s) => [s.taken, s.paused]), [true, false]);
        assert.equal((await ask({ fishtank: 'key', code: 'F11' })).taken, false);
        // Commands with an id too large or of another kind are not heard; one
        // of the longest is, and the status asked after them all finds the
        // show still playing.
        await page.evaluate(() => {
          window.heard = [];
          for (const id of ['x'.repeat(65), { a: 1 }, [1], NaN, true, 'y'.repeat(64)])
            frames[0].postMessage({ fishtank: 'pause', paused: id !== 'y'.repeat(64), id }, '*');
        });
        const after = await ask({ fishtank: 'status' });
        assert.deepEqual([after.paused, await page.evaluate(() => window.heard)], [false, ['y'.repeat(64), after.id]]);
        // Once the frames have taken the keys queued, Escape is taken.
        await until(page, () => window.ask({ fishtank: 'key', code: 'Escape' }).then((s) => s.taken));
        await until(page, () => window.ask({ fishtank: 'status' }).then((s) => s.ended));
        assert.equal((await ask({ fishtank: 'key', code: 'Space' })).over, true);
        assert.deepEqual(opened.errors, []);
      } finally {
        await page.close();
        await host.close();
        fs.rmSync(root, { recursive: true, force: true });
      }
    });

    it('hints at Esc and a tap as the aquarium begins, not over the opening page; after the credits says what a key or a tap does, and keeps saying it', async () => {
      const opened = await open('?key=esc@600');
      const { page } = opened;
      const line = () => page.evaluate(() => {
        const m = document.getElementById('message');
        return m.hidden ? '' : (m.classList.contains('dim') ? 'dim: ' : '') + m.textContent;
      });
      // Each frame on the picture with the line over it, into the aquarium,
      // whose first frame is 389 (the opening page, then 70 black frames).
      const samples = await page.evaluate(async () => {
        const out = [];
        const m = document.getElementById('message');
        while (window.fishtank.frame < 470) {
          out.push([window.fishtank.frame, m.hidden ? '' : m.textContent]);
          await new Promise((resolve) => requestAnimationFrame(resolve));
        }
        return out;
      });
      const hinted = samples.filter(([, text]) => text === 'Esc or tap: leave the aquarium').map(([f]) => f);
      assert.ok(hinted.length > 0, 'no hint in the aquarium\'s first second');
      // With the aquarium's first frame shown, or the next the display shows.
      assert.ok(Math.min(...hinted) >= 389 && Math.min(...hinted) <= 391, `the hint from frame ${Math.min(...hinted)}`);
      await until(page, () => window.fishtank.ended);
      assert.equal(await line(), 'The program has ended: any key or a tap leaves the show');
      await until(page, () => document.getElementById('message').classList.contains('dim'));
      assert.equal(await line(), 'dim: The program has ended: any key or a tap leaves the show');
      await page.keyboard.press('KeyA');
      await until(page, () => window.fishtank.over);
      assert.equal(await line(), '');
      opened.check();
      await page.close();
    });

    it('has PNG icons for a phone\'s home screen and the manifest, drawn from the native icons\' grid', async () => {
      const opened = await open('?pause-at=10');
      const icons = await opened.page.evaluate(async () => {
        const size = (href) => new Promise((resolve) => {
          const image = new Image();
          image.onload = () => resolve(`${image.naturalWidth}x${image.naturalHeight}`);
          image.onerror = () => resolve('none');
          image.src = href;
        });
        const manifest = await (await fetch(document.querySelector('link[rel="manifest"]').href)).json();
        const pngs = manifest.icons.filter((i) => i.type === 'image/png');
        return [`touch ${await size(document.querySelector('link[rel="apple-touch-icon"]').href)}`,
          ...(await Promise.all(pngs.map(async (i) => `${i.sizes} ${await size(new URL(i.src, location.href).href)}`)))];
      });
      assert.deepEqual(icons, ['touch 180x180', '192x192 192x192', '512x512 512x512']);
      for (const size of [180, 192, 512]) {
        const site = PNG.sync.read(fs.readFileSync(path.join(h.SITE, `icon-${size}.png`)));
        const native = h.nativeIcon(size);
        let differ = 0;
        for (let i = 0; i < size * size * 4; i += 4) {
          const alpha = site.data[i + 3];
          if (alpha !== native.data[i + 3] || (alpha > 0 && site.data.readUIntBE(i, 3) !== native.data.readUIntBE(i, 3))) ++differ;
        }
        assert.equal(differ, 0, `icon-${size}.png differs from the native icon of that size`);
      }
      opened.check();
      await opened.page.close();
    });

    it('plays as one file opened from disk', async () => {
      const c = EXACT_FRAMES[1];
      const file = pathToFileURL(path.join(h.SITE, 'fishtank.html')).href;
      const opened = await h.openPage(browser.browser, `${file}?pause-at=${c.frame}`);
      await expectFrame(opened.page, c);
      for (const r of opened.requests) assert.ok(r.startsWith(file) || r.startsWith('data:'), r);
      assert.deepEqual(opened.errors, []);
      await opened.page.close();
    });
  });
};
