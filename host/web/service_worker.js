// The site's service worker: it keeps every file of the site in a cache of this build's own, so
// the page opens again without the network and installs as an app. The build writes in its
// files and a version made of their contents: a new build is a new worker, which fills a new
// cache and, once no tab runs the old page, takes over and removes the old cache. Until then an
// open page keeps getting the files of its own build, its script and WebAssembly always a pair.

const VERSION = '{{{ VERSION }}}';
const FILES = {{{ FILES }}};
const CACHE = `fenro-${VERSION}`;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((keys) => Promise.all(keys
    .filter((key) => key.startsWith('fenro-') && key !== CACHE)
    .map((key) => caches.delete(key)))));
});

// The cached file first, whatever the address's query (?codepage=, ?args=); the network only
// for what the site does not hold.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((found) => found || fetch(event.request)));
});
