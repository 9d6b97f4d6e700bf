// The game's service worker (web/package.py fills in the build's hash and files). The page
// registers it once the game runs, so that on a first visit its copies (checked against what the
// browser has just fetched: web/serve.py's ETags) do not race the game's own download. It keeps the
// files of one build in a cache named after that build and serves the page from it, so the game
// starts without a network once seen. A new build installs beside the old one and waits; it
// takes over at the next start (when no page of the old one is open), and the old cache goes.
const kCache = 'bricksiege-@BUILD@';
const kFiles = @FILES@;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles.map((f) => new Request(f, { cache: 'no-cache' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((n) => n.startsWith('bricksiege-') && n !== kCache).map((n) => caches.delete(n)))));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  // Any address of the page (?level=2 too) is the page.
  const page = request.mode === 'navigate';
  event.respondWith(caches.open(kCache).then((cache) =>
    cache.match(page ? 'index.html' : request, { ignoreSearch: page }).then((kept) => kept || fetch(request))));
});
