// Keeps the site's own files on the first visit, so that the page plays
// offline afterwards and can be installed; each build has its own VERSION,
// and a new one replaces the files kept before. The build writes VERSION and
// FILES, each file's name and hash (offline_site.js): a file that is not
// what this build made (a server halfway through putting up another) fails
// the fetch, and with it this worker's install, so that the files kept
// before stay in use until the whole new build is there.
'use strict';
const VERSION = '@VERSION@';
const FILES = ['@FILES@'];  // [name, integrity]
// Cache names are the origin's: this site's carry its scope, so that another
// copy elsewhere on the same server keeps its own.
const PREFIX = 'fishtank ' + self.registration.scope + ' ';
const CACHE = PREFIX + VERSION;

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map(([f, integrity]) => new Request(f, { cache: 'reload', integrity }))))
    .catch((error) => caches.delete(CACHE).then(() => { throw error; }))  // nothing half kept
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith(PREFIX) && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The site's files from the cache, whatever the address asks of the page
// (?pause-at=...); anything else from the network as usual.
self.addEventListener('fetch', (e) => {
  const url = new URL(e.request.url);
  if (e.request.method !== 'GET' || url.origin !== location.origin) return;
  e.respondWith(caches.open(CACHE).then(async (cache) => {
    const kept = (await cache.match(e.request, { ignoreSearch: true })) ||
      (e.request.mode === 'navigate' && url.href.startsWith(self.registration.scope) && url.pathname.endsWith('/')
        ? await cache.match('index.html') : undefined);
    return kept || fetch(e.request);
  }));
});
