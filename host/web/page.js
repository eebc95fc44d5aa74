// The page around the machine: the canvas and its size, fullscreen, the
// keys, and the display's clock, which stands still while the page is hidden.
// Emscripten puts this in front of the compiled code, in the same scope.
'use strict';

Module['arguments'] = [location.search];

var fishtankPage = (() => {
  const BASE_WIDTH = 640;  // the 4:3 picture at scale 1
  const BASE_HEIGHT = 480;
  const KEY_NAME_BYTES = 32;  // the buffer of fishtank_key_name() in browser_main.cpp

  const status = { frame: 0, ended: false };  // for tests and for looking
  window.fishtank = status;

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  let picture = null;  // an ImageData over the machine's pixels
  let shown = false;

  // As large as whole multiples of 640x480 device pixels allow, else as large
  // as fits; always 4:3, centred by the page's style.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const width = window.innerWidth * ratio, height = window.innerHeight * ratio;
    const scale = Math.floor(Math.min(width / BASE_WIDTH, height / BASE_HEIGHT));
    let w = BASE_WIDTH * scale, h = BASE_HEIGHT * scale;
    if (scale < 1) {
      w = Math.min(width, height * 4 / 3);
      h = w * 3 / 4;
    }
    canvas.style.width = w / ratio + 'px';
    canvas.style.height = h / ratio + 'px';
  }
  window.addEventListener('resize', fit);
  fit();

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }
  const button = document.getElementById('fullscreen');
  document.addEventListener('dblclick', (e) => {
    if (e.target !== button) toggleFullscreen();
  });
  button.addEventListener('click', (e) => {
    e.currentTarget.blur();
    toggleFullscreen();
  });

  // Time as the show sees it: the page's clock, less the time it was hidden.
  let hiddenSince = document.hidden ? performance.now() : null;
  let hiddenFor = 0;
  let becameVisible = () => {};
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      if (hiddenSince === null) hiddenSince = performance.now();
      return;
    }
    if (hiddenSince !== null) hiddenFor += performance.now() - hiddenSince;
    hiddenSince = null;
    becameVisible();
  });

  function showClock(t) { return t - hiddenFor; }

  // The show's time at the next refresh of the display on which the page is
  // seen; nothing happens while it is hidden.
  async function nextDisplay() {
    for (;;) {
      if (document.hidden) await new Promise((resolve) => { becameVisible = resolve; });
      const t = await new Promise((resolve) => requestAnimationFrame(resolve));
      if (!document.hidden && hiddenSince === null) return showClock(t);
    }
  }

  // The picture, `count` rectangles of it changed: x, y, width, height each.
  function show(pixels, width, height, rects, count, number) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      picture = null;
    }
    if (picture === null || picture.data.buffer !== HEAPU8.buffer || picture.data.byteOffset !== pixels) {
      picture = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
    }
    for (let i = 0, r = rects >> 2; i < count; ++i, r += 4)
      context.putImageData(picture, 0, 0, HEAP32[r], HEAP32[r + 1], HEAP32[r + 2], HEAP32[r + 3]);
    if (!shown) performance.mark('fishtank-first-frame');  // for tests/web/measure.js
    shown = true;
    status.frame = number;
  }

  function ended() { status.ended = true; }

  function error(message) {
    const p = document.getElementById('error');
    p.textContent = 'fishtank: ' + message;
    p.hidden = false;
    console.error('fishtank: ' + message);
  }

  // Keys reach the virtual keyboard by their place on the keyboard; F11 and
  // Alt+Enter are the page's own, and so are their releases.
  const hostKeys = new Set();
  function key(e) {
    const down = e.type === 'keydown';
    const code = e.code || '';
    if (down && (code === 'F11' || (e.altKey && (code === 'Enter' || code === 'NumpadEnter')))) {
      e.preventDefault();
      hostKeys.add(code);
      if (!e.repeat) toggleFullscreen();
      return;
    }
    if (!down && hostKeys.delete(code)) return;
    // Key names are printable ASCII ("KeyA", "Escape"); any other code names
    // no key, and must not become one by losing its high bits.
    if (!runtimeReady || code.length >= KEY_NAME_BYTES || !/^[!-~]*$/.test(code)) return;
    const name = _fishtank_key_name();
    for (let i = 0; i < code.length; ++i) HEAPU8[name + i] = code.charCodeAt(i);
    HEAPU8[name + code.length] = 0;
    if (_fishtank_key(down ? 1 : 0, e.repeat ? 1 : 0)) e.preventDefault();
  }
  let runtimeReady = false;
  Module['onRuntimeInitialized'] = () => { runtimeReady = true; };
  window.addEventListener('keydown', key);
  window.addEventListener('keyup', key);

  return {
    now: () => showClock(performance.now()),
    nextDisplay,
    never: () => new Promise(() => {}),
    show,
    ended,
    error,
  };
})();
