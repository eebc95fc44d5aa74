// The page around the machine: the picture and its size, fullscreen, the
// keys and taps, the page's own controls and messages, the host page's
// messages when embedded, and the display's clock, which stands still while
// the page is hidden or paused.
// Emscripten puts this in front of the compiled code, in the same scope.
'use strict';

Module['arguments'] = [location.search];

var fishtankPage = (() => {
  const KEY_NAME_BYTES = 32;  // the buffer of fishtank_key_name() in browser_main.cpp
  const FRAME_MS = 1000 / 70.086;  // one display frame of the virtual PC
  const CONTROLS = 44;  // CSS pixels kept beside the picture for the controls
  const TAP_SLOP = 12;  // CSS pixels a finger may move in a tap
  const LONG_PRESS_MS = 500;  // held longer, a touch is not a tap
  const DOUBLE_TAP_MS = 300;  // a second tap within this is a double tap
  const HINT = 'Esc or tap: leave the aquarium';  // as the aquarium begins
  const ENDED = 'The program has ended: any key or a tap leaves the show';  // and stays, dimmed
  const MESSAGE_MS = 4000;  // how long a message stays on the picture
  const SCALINGS = ['integer', 'sharp', 'nearest'];  // F2 cycles them in this order

  // For tests, for looking, and for pages that embed this one.
  const status = {
    frame: 0,  // the display frame on the picture
    ended: false,  // the program has ended (its last screen stays)
    over: false,  // and then the show was left
    paused: false,
    scaling: 'sharp',  // or 'integer' or 'nearest'
    version: '',  // fishtank's, "1.0.0", once the program has started
    picture,  // the frame on the picture at its own size, an ImageData, or null before the first
    digest,  // the pixels' digest so far, at ?digest or ?digest-range=F:L (see digest() below)
  };
  window.fishtank = status;

  const frame = document.getElementById('picture');  // the canvas, its scan lines and messages
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const message = document.getElementById('message');
  const pauseButton = document.getElementById('pause');
  const fullscreenButton = document.getElementById('fullscreen');
  // The frame on display, as the machine keeps it for the canvas: each pixel
  // repeated scaleX times along the row and each row scaleY times.
  let pixelsAt = 0;  // where in the machine's memory, 0 before the first frame
  let pictureWidth = 0, pictureHeight = 0;  // the frame's own size
  let scaleX = 1, scaleY = 1;
  let canvasImage = null;  // an ImageData over those pixels
  let base = [4, 3];  // the 4:3 picture at scale 1, as the program says once it runs
  let area = base;  // the picture's size on the screen, in device pixels
  let scaling = status.scaling;
  let scanlines = false;

  // The machine's memory moves when it grows, and with it the pixels.
  function shownImage() {
    if (canvasImage === null || canvasImage.data.buffer !== HEAPU8.buffer) {
      const w = pictureWidth * scaleX, h = pictureHeight * scaleY;
      canvasImage = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixelsAt, w * h * 4), w, h);
    }
    return canvasImage;
  }

  function picture() {
    if (pixelsAt === 0) return null;
    const from = new Uint32Array(shownImage().data.buffer, pixelsAt, pictureWidth * scaleX * pictureHeight * scaleY);
    const image = new ImageData(pictureWidth, pictureHeight);
    const to = new Uint32Array(image.data.buffer);
    const width = pictureWidth * scaleX;
    for (let y = 0, i = 0; y < pictureHeight; ++y) {
      for (let x = 0, j = y * scaleY * width; x < pictureWidth; ++x, j += scaleX) to[i++] = from[j];
    }
    return image;
  }

  // The digest of the pixels of every frame so far, as
  // `fishtank --headless --digest` prints it (docs/command-line.md):
  // { sha256, frames: 'F-L', each: { N: sha256 } for the frames of
  // ?digest-range, text: the lines as the command line prints them }; null
  // when the address asks for no digest, or before the first frame.
  function digest() {
    const text = UTF8ToString(_fishtank_digest());
    if (text === '') return null;
    const lines = text.trimEnd().split('\n');
    const each = {};
    for (const line of lines.slice(0, -1)) {
      const [sha256, , n] = line.split(' ');
      each[n] = sha256;
    }
    const [sha256, , frames] = lines[lines.length - 1].split(' ');
    return { sha256, frames, each, text };
  }

  // --- the picture's place and size --------------------------------------

  // The largest 4:3 area in device pixels; for `integer` the largest whole
  // multiple of 640x480 that fits, or the 4:3 area where none does.
  function pictureArea(width, height) {
    const scale = Math.floor(Math.min(width / base[0], height / base[1]));
    if (scaling === 'integer' && scale >= 1) return [base[0] * scale, base[1] * scale];
    const w = Math.floor(Math.min(width, (height * 4) / 3));
    return [w, Math.round((w * 3) / 4)];
  }

  // The picture centred, its controls beside it where the window is wider
  // than 4:3 and below it otherwise, never over it. In device pixels so that
  // its edges fall on them.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const vw = Math.floor(window.innerWidth * ratio), vh = Math.floor(window.innerHeight * ratio);
    const wide = vw * 3 > vh * 4;
    const keep = Math.ceil(CONTROLS * ratio);
    // Edges on whole CSS pixels where those are whole device pixels, so that
    // the browser puts the picture exactly there; whole multiples stay so.
    const unit = Number.isInteger(ratio) && scaling !== 'integer' ? ratio : 1;
    const snap = (v) => Math.floor(v / unit) * unit;
    const [w, h] = pictureArea(wide ? vw - keep : vw, wide ? vh : vh - keep).map(snap);
    // Centred in the window where that leaves the controls room, else in what is left.
    const left = snap(wide && (vw - w) / 2 < keep ? (vw - keep - w) / 2 : (vw - w) / 2);
    const top = snap(!wide && (vh - h) / 2 < keep ? (vh - keep - h) / 2 : (vh - h) / 2);
    Object.assign(frame.style, {
      left: left / ratio + 'px', top: top / ratio + 'px', width: w / ratio + 'px', height: h / ratio + 'px',
    });
    document.body.classList.toggle('wide', wide);
    frame.classList.toggle('smooth', scaling === 'sharp');
    frame.classList.toggle('scanlines', scanlines);
    area = [w, h];
    if (shown && !status.over) _fishtank_rescale();
  }
  window.addEventListener('resize', fit);

  // Canvas pixels a pixel of a frame of this size, across << 16 | down.
  // Sharp: the smallest whole number of times that covers the picture's
  // share of the screen, brought down smoothly by the browser, so that only
  // the device pixels at its edges are blended.
  function canvasScale(width, height) {
    if (scaling !== 'sharp') return 0x10001;
    return Math.max(1, Math.ceil(area[0] / width)) * 0x10000 + Math.max(1, Math.ceil(area[1] / height));
  }

  // The frame `number` at `pixels`, width x height repeated across x down
  // times; `count` rectangles of the canvas changed: x, y, width, height each.
  // A canvas of another size is drawn whole.
  function show(pixels, width, height, across, down, rects, count, number) {
    if (pixels !== pixelsAt || width !== pictureWidth || height !== pictureHeight || across !== scaleX || down !== scaleY) {
      pixelsAt = pixels;
      pictureWidth = width;
      pictureHeight = height;
      scaleX = across;
      scaleY = down;
      canvasImage = null;
    }
    const image = shownImage();
    if (canvas.width !== image.width || canvas.height !== image.height) {
      canvas.width = image.width;
      canvas.height = image.height;
      context.putImageData(image, 0, 0);
    } else {
      for (let i = 0, r = rects >> 2; i < count; ++i, r += 4) {
        context.putImageData(image, 0, 0, HEAP32[r], HEAP32[r + 1], HEAP32[r + 2], HEAP32[r + 3]);
      }
    }
    const next = number !== status.frame;
    status.frame = number;
    if (next && stepsShown.length > 0) stepsShown.shift()();
    if (!shown) firstShown();
    if (number >= hintAt) {
      hintAt = Infinity;
      say(HINT);
    }
  }

  let shown = false;
  function firstShown() {
    shown = true;
    performance.mark('fishtank-first-frame');  // for tests/web/measure.js
    if (window.matchMedia && matchMedia('(prefers-reduced-motion: reduce)').matches) setPaused(true);
  }

  // The hint goes on the picture with the aquarium's first frame.
  let hintAt = Infinity;
  function aquariumBegins(frame) { hintAt = frame; }

  // A line over the picture for a while, drawn by the page, never into the
  // frame; the line kept stays after its time, dimmed, until another is said.
  let messageTimer = 0;
  let kept = '';
  function say(text, ms = MESSAGE_MS) {
    message.textContent = text;
    message.hidden = false;
    message.classList.remove('dim');
    clearTimeout(messageTimer);
    messageTimer = setTimeout(() => {
      if (kept === '') {
        message.hidden = true;
      } else {
        message.textContent = kept;
        message.classList.add('dim');
      }
    }, ms);
  }

  function ended() {
    status.ended = true;
    kept = ENDED;
    say(ENDED);
  }

  // After the program's end, a key or a tap leaves its last screen, as closing the window does.
  function leave() {
    if (status.over) return;
    status.over = true;
    stopped.over = true;
    kept = '';
    clearTimeout(messageTimer);
    message.hidden = true;
    context.fillStyle = '#000';
    context.fillRect(0, 0, canvas.width, canvas.height);
    canvas.setAttribute('aria-label', 'The fishtank show has ended');
    document.getElementById('again').hidden = false;
  }

  function error(text) {
    const p = document.getElementById('error');
    p.textContent = 'fishtank: ' + text;
    p.hidden = false;
    console.error('fishtank: ' + text);
  }

  // --- fullscreen --------------------------------------------------------

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }
  let touchedAt = -Infinity;  // a touch's own double tap is not also a double-click
  document.addEventListener('dblclick', (e) => {
    if (e.target.closest('button') === null && e.timeStamp - touchedAt > 1000) toggleFullscreen();
  });
  fullscreenButton.addEventListener('click', (e) => {
    e.currentTarget.blur();
    toggleFullscreen();
  });

  // --- the show's clock: it stands still while the page is hidden or paused

  const stopped = { hidden: document.hidden, paused: false, over: false };
  const isStopped = () => stopped.hidden || stopped.paused || stopped.over;
  let stillSince = isStopped() ? performance.now() : null;
  let stillFor = 0;
  let going = () => {};  // wakes nextDisplay

  function stopOrGo(what, value) {
    const was = isStopped();
    stopped[what] = value;
    if (!was && isStopped()) stillSince = performance.now();
    if (was && !isStopped()) {
      stillFor += performance.now() - stillSince;
      stillSince = null;
      going();
    }
  }
  document.addEventListener('visibilitychange', () => stopOrGo('hidden', document.hidden));

  let lastRefresh = null;  // the display's time of the picture on it
  function showClock(t) { return (stillSince === null ? t : stillSince) - stillFor; }

  // While paused, one more frame: the clock moves on by a frame. A promise
  // kept once that frame is on the picture, or null when there is no step.
  let steps = 0;
  const stepsShown = [];  // each step's, kept in turn as its frame is shown
  function step() {
    if (!stopped.paused || stopped.over) return null;
    stillFor -= FRAME_MS;
    ++steps;
    going();
    return new Promise((resolve) => stepsShown.push(resolve));
  }

  // The show's time at the next refresh of the display on which the page is
  // seen; nothing happens while it stands still, but for a step.
  async function nextDisplay() {
    for (;;) {
      if (isStopped() && steps === 0) await new Promise((resolve) => { going = resolve; });
      const t = await new Promise((resolve) => requestAnimationFrame(resolve));
      if (!isStopped()) return showClock((lastRefresh = t));
      if (steps > 0 && !stopped.hidden && !stopped.over) {
        --steps;
        return showClock(t);
      }
    }
  }

  function setPaused(value) {
    if (status.over || value === status.paused) return;
    status.paused = value;
    stopOrGo('paused', value);
    // Paused at the refresh that showed the picture, so that a step is the next frame.
    if (value && lastRefresh !== null && stillSince > lastRefresh) stillSince = lastRefresh;
    pauseButton.setAttribute('aria-label', value ? 'Play' : 'Pause');
    pauseButton.setAttribute('aria-pressed', String(value));
    say(value ? 'Paused (P: play, .: one frame)' : 'Playing');
  }
  pauseButton.addEventListener('click', (e) => {
    e.currentTarget.blur();
    setPaused(!status.paused);
  });

  // --- keys ---------------------------------------------------------------

  // Hands the program the key named (KeyboardEvent.code); false for a name
  // that is no key. Key names are printable ASCII ("KeyA", "Escape"); any
  // other code names no key, and must not become one by losing its high bits.
  function nameKey(code) {
    if (!runtimeReady || code.length >= KEY_NAME_BYTES || !/^[!-~]*$/.test(code)) return false;
    const name = _fishtank_key_name();
    for (let i = 0; i < code.length; ++i) HEAPU8[name + i] = code.charCodeAt(i);
    HEAPU8[name + code.length] = 0;
    return true;
  }

  // Whether the virtual keyboard takes the key named; not while its queue
  // is full.
  function pcKey(code, down, repeat = false) {
    return nameKey(code) && _fishtank_key(down ? 1 : 0, repeat ? 1 : 0) !== 0;
  }

  // A key pressed and released, as a tap or the host page presses it; after
  // the program's end, any key leaves it.
  function press(code) {
    if (status.ended) {
      leave();
      return true;
    }
    if (!pcKey(code, true)) return false;
    pcKey(code, false);
    return true;
  }

  // What the window's keys do in the page, by the name the program gives
  // (host::hostKeyName); the page takes no screenshots.
  const PAGE_DOES = {
    fullscreen: () => toggleFullscreen(),
    pause: () => setPaused(!status.paused),
    step: () => step(),
    keys: () => say(UTF8ToString(_fishtank_key_list()) + ', ' + HINT + ' · fishtank ' + status.version, 2 * MESSAGE_MS),
    scaling: () => setScaling(SCALINGS[(SCALINGS.indexOf(scaling) + 1) % SCALINGS.length], true),
    scanlines: () => setScanlines(!scanlines, true),
  };

  // The page's own keys, bound as in the window; null for the others.
  // With Ctrl, Meta or Alt a key is the browser's, but fullscreen's.
  function pageKey(e) {
    if (!nameKey(e.code || '')) return null;
    const does = UTF8ToString(_fishtank_host_key(e.altKey ? 1 : 0, e.shiftKey ? 1 : 0, status.paused ? 1 : 0));
    if (does !== 'fullscreen' && (e.ctrlKey || e.metaKey || e.altKey)) return null;
    return Object.hasOwn(PAGE_DOES, does) ? PAGE_DOES[does] : null;
  }

  // Keys reach the virtual keyboard by their place on the keyboard; the
  // page's own keys and their releases stay the page's.
  const pageKeys = new Set();
  function key(e) {
    const down = e.type === 'keydown';
    const code = e.code || '';
    const own = down ? pageKey(e) : null;
    if (own !== null) {
      e.preventDefault();
      pageKeys.add(code);
      if (!e.repeat || own === PAGE_DOES.step) own();
      return;
    }
    if (!down && pageKeys.delete(code)) return;
    if (status.ended) {
      // Any key but a modifier, and Tab, which moves to the controls.
      if (down && !e.repeat && !/^(Shift|Control|Alt|Meta|OS)|^Tab$|^$/.test(code)) {
        e.preventDefault();
        leave();
      }
      return;
    }
    if (pcKey(code, down, e.repeat)) e.preventDefault();
  }
  let runtimeReady = false;
  Module['onRuntimeInitialized'] = () => { runtimeReady = true; };
  window.addEventListener('keydown', key);
  window.addEventListener('keyup', key);

  function setScaling(value, tell) {
    scaling = status.scaling = value;
    fit();
    if (tell) say('Scaling: ' + value);
  }
  function setScanlines(value, tell) {
    scanlines = value;
    fit();
    if (tell) say(value ? 'Scan lines on' : 'Scan lines off');
  }

  // --- touch: a tap is Esc (or any key once the program has ended), a
  // double tap fullscreen; a long press and a swipe do nothing.

  let touch = null;
  let pendingTap = 0;
  const stage = document.body;
  stage.addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'mouse' || !e.isPrimary || e.target.closest('button') !== null) return;
    touchedAt = e.timeStamp;
    touch = { x: e.clientX, y: e.clientY, t: e.timeStamp };
  });
  stage.addEventListener('pointermove', (e) => {
    if (touch && Math.hypot(e.clientX - touch.x, e.clientY - touch.y) > TAP_SLOP) touch = null;
  });
  stage.addEventListener('pointercancel', () => { touch = null; });
  stage.addEventListener('pointerup', (e) => {
    if (!touch || !e.isPrimary) return;
    const tap = e.timeStamp - touch.t < LONG_PRESS_MS;
    touch = null;
    touchedAt = e.timeStamp;
    if (!tap) return;
    if (pendingTap) {
      clearTimeout(pendingTap);
      pendingTap = 0;
      toggleFullscreen();
      return;
    }
    pendingTap = setTimeout(() => {
      pendingTap = 0;
      press('Escape');
    }, DOUBLE_TAP_MS);
  });
  stage.addEventListener('contextmenu', (e) => {
    if (e.target.closest('button') === null) e.preventDefault();
  });
  document.getElementById('again').addEventListener('click', () => location.reload());

  // --- a page that embeds this one ---------------------------------------

  // Commands are taken from the window that embeds the page, whatever its
  // origin: they do only what a viewer's keys do, and what they read is on
  // the screen. Each answer goes to that window alone, at the origin it came
  // from, with the state after the command: a step's once its frame is on
  // the picture. A message with a `fishtank` field that names no command is
  // answered as unknown; other messages are not this page's.
  const COMMANDS = {
    key: (m) => ({ taken: typeof m.code === 'string' && sentKey(m.code) }),
    pause: (m) => {
      setPaused(typeof m.paused === 'boolean' ? m.paused : !status.paused);
      return {};
    },
    step: async () => {
      await step();
      return {};
    },
    status: () => ({ version: status.version }),
    picture: () => ({ picture: picture() }),
    digest: () => ({ digest: digest() }),
  };
  // A key from the embedding page does what the viewer's would: the page's
  // own keys theirs, the others reach the show. Fullscreen needs the
  // viewer's own key or click, and is not taken.
  function sentKey(code) {
    const own = pageKey({ code });
    if (own === PAGE_DOES.fullscreen) return false;
    if (own === null) return press(code);
    own();
    return true;
  }
  // An answer carries the command's id back: only a short one, which costs
  // nothing to send again.
  const LONGEST_ID = 64;
  const fitId = (id) => id === undefined || (typeof id === 'number' && Number.isFinite(id)) ||
    (typeof id === 'string' && id.length <= LONGEST_ID);
  // A command's name as an answer gives it back: only a short string.
  const fitName = (name) => typeof name === 'string' && name.length <= LONGEST_ID;
  window.addEventListener('message', async (e) => {
    if (window.parent === window || e.source !== window.parent) return;
    const m = e.data;
    if (m === null || typeof m !== 'object' || !fitName(m.fishtank) || !fitId(m.id)) return;
    const answer = Object.hasOwn(COMMANDS, m.fishtank) ? await COMMANDS[m.fishtank](m)
      : { error: 'unknown command: ' + JSON.stringify(m.fishtank) };
    const state = { frame: status.frame, ended: status.ended, over: status.over, paused: status.paused };
    e.source.postMessage(Object.assign({ fishtank: m.fishtank, id: m.id }, state, answer), e.origin === 'null' ? '*' : e.origin);
  });

  // --- offline: the site's own files kept by a service worker, where the
  // page is served with its manifest.
  if ('serviceWorker' in navigator && document.querySelector('link[rel="manifest"]') !== null) {
    navigator.serviceWorker.register('service_worker.js').catch((e) => console.warn('fishtank: offline: ' + e));
  }

  fit();

  // Called by the program as it starts.
  function started(version) { status.version = version; }

  // Called by the program once it has read the page's address.
  function configure(scalingIndex, scanlinesOn, baseWidth, baseHeight) {
    scaling = status.scaling = SCALINGS[scalingIndex] || 'sharp';
    scanlines = scanlinesOn !== 0;
    base = [baseWidth, baseHeight];
    fit();
  }

  return {
    now: () => showClock(performance.now()),
    nextDisplay,
    never: () => new Promise(() => {}),
    started,
    configure,
    canvasScale,
    show,
    ended,
    aquariumBegins,
    error,
  };
})();
