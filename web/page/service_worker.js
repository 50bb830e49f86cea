// Keeps the page's files for playing offline, all of one version: a version is installed whole
// before it serves, and it takes over from the one before once no tab of the game is open, so no
// page ever mixes files of two versions. The build writes in the version and the list of files.
const VERSION = '@VERSION@';
const FILES = /* @FILES@ */ [];
const PREFIX = `pallerokamu ${self.registration.scope} `;  // two installs on one site keep apart
const CACHE = PREFIX + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The folder itself is its index.html; the settings after "?" change no file.
    const request = event.request.url.split('?')[0] === self.registration.scope ? 'index.html' : event.request;
    return (await cache.match(request, { ignoreSearch: true })) || fetch(event.request);
  })());
});
