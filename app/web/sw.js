// The page's service worker: the whole site is kept in a cache named after the build it
// came with, and served from there first, so that the game installs and plays offline.
// make_worker.py puts the build's name and its files (SORORI_BUILD) above this.
//
// A new build's worker fetches its files into a cache of its own and then waits: the
// page lets it take over only while the game stands on its title, never in a run, and
// the old build's cache goes once it has.
'use strict';

const CACHE = `sorori-maze-${SORORI_BUILD.hash}`;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Every file as it is now, not as a browser's HTTP cache may remember it.
    await cache.addAll(SORORI_BUILD.files.map((f) => new Request(f, {cache: 'reload'})));
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name !== CACHE && name.startsWith('sorori-maze-')) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The page tells a waiting worker when it may take over (the game is on its title).
self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // A page of the site, with or without a query, is the site's page.
    const hit = request.mode === 'navigate'
      ? await cache.match(new URL('./', self.registration.scope).href)
      : await cache.match(request, {ignoreSearch: true});
    return hit || fetch(request);
  })());
});
