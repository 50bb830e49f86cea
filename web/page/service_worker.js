// Keeps the page's files for playing offline, all of one version: a version is installed whole
// before it serves, and it takes over from the one before once no tab of the game is open (or
// when a tab asks, for the player who takes it), so no page ever mixes files of two versions. The
// build writes in the version and each file with the start of its SHA-256. A file is taken from
// what the browser already holds where that is this version's (the page registers this worker
// once its own visit has fetched what it needs, and an older version keeps every file that has not
// changed), and from the server only where it is not, so the site is not downloaded twice.
const VERSION = '@VERSION@';
const FILES = /* @FILES@ */ {};
const PREFIX = `pallerokamu ${self.registration.scope} `;  // two installs on one site keep apart
const CACHE = PREFIX + VERSION;

async function digestOf(response) {
  const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer()));
  return [...hash.slice(0, 16)].map((byte) => byte.toString(16).padStart(2, '0')).join('');
}

async function fileOfThisVersion(name) {
  const url = new URL(name, self.registration.scope).href;
  const copies = [() => caches.match(url), () => fetch(url, { cache: 'force-cache' }), () => fetch(url, { cache: 'reload' })];
  for (const copy of copies) {
    const response = await copy().catch(() => undefined);
    if (response && response.ok && (await digestOf(response)) === FILES[name]) return response;
  }
  throw new Error(`${name}: the server has no copy of version ${VERSION}`);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const names = Object.keys(FILES);
    const responses = await Promise.all(names.map(fileOfThisVersion));
    const cache = await caches.open(CACHE);
    await Promise.all(names.map((name, i) => cache.put(name, responses[i])));
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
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
