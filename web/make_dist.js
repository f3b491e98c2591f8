// Makes the folder to publish on any static web host from the web build:
//   node web/make_dist.js <web build folder> <icons folder> <out folder>
// - every file but index.html, the manifest and the service worker under a
//   name holding a hash of its contents, so a host or browser may cache them
//   for good and a new version never mixes with an old one;
// - a web app manifest with the game's icons (it installs to a home screen);
// - a service worker (sw.js) that keeps this version's files, so the game
//   plays offline after the first visit, and drops an older version's once
//   a newer one is in place;
// - beside each file its gzip (.gz) and brotli (.br) copy, for hosts that
//   serve precompressed files (none for a file they would not make at least
//   5 % smaller: the icons).
'use strict';
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

const [buildDir, iconsDir, outDir] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!outDir) {
  console.error('usage: node web/make_dist.js <web build folder> <icons folder> <out folder>');
  process.exit(2);
}

const hashOf = (data) => crypto.createHash('sha256').update(data).digest('hex').slice(0, 12);
const hashedName = (name, data) => {
  const ext = path.extname(name);
  return `${name.slice(0, -ext.length)}.${hashOf(data)}${ext}`;
};

fs.rmSync(outDir, { recursive: true, force: true });
fs.mkdirSync(outDir, { recursive: true });
const written = []; // every published name but sw.js

function publish(name, data) {
  fs.writeFileSync(path.join(outDir, name), data);
  written.push(name);
}

// The program, its data file and the page's scripts, under hashed names.
const names = {};
for (const name of ['kestro-blast.js', 'kestro-blast.wasm', 'kestro-blast.data', 'page.js', 'touch.js']) {
  const data = fs.readFileSync(path.join(buildDir, name));
  names[name] = hashedName(name, data);
  publish(names[name], data);
}

// The icons: 192 and 512 pixels for home screens and the install prompt, 32
// for the tab.
const icons = [32, 192, 512].map((size) => {
  const data = fs.readFileSync(path.join(iconsDir, `${size}x${size}`, 'apps', 'kestro-blast.png'));
  const name = hashedName(`icon-${size}.png`, data);
  publish(name, data);
  return { src: name, sizes: `${size}x${size}`, type: 'image/png' };
});
publish('manifest.webmanifest', JSON.stringify({
  name: 'KESTRO-BLAST',
  short_name: 'KESTRO-BLAST',
  description: 'A top-down arcade shooter',
  start_url: './',
  scope: './',
  display: 'fullscreen',
  orientation: 'landscape',
  background_color: '#000000',
  theme_color: '#000000',
  icons: icons.filter((i) => i.sizes !== '32x32'),
}, null, 2) + '\n');

// The page: the hashed names, the manifest, the icons, the service worker.
function replaceOnce(text, from, to) {
  if (!text.includes(from)) throw new Error(`index.html no longer holds ${JSON.stringify(from)}`);
  return text.replace(from, to);
}
let page = fs.readFileSync(path.join(buildDir, 'index.html'), 'utf8');
page = replaceOnce(page, '<link rel="icon" href="data:,">',
                   `<link rel="icon" href="${icons[0].src}">\n` +
                   `<link rel="apple-touch-icon" href="${icons[1].src}">\n` +
                   '<link rel="manifest" href="manifest.webmanifest">\n' +
                   '<meta name="theme-color" content="#000000">');
page = replaceOnce(page, '<script src="page.js"></script>', `<script src="${names['page.js']}"></script>`);
page = replaceOnce(page, '<script src="touch.js"></script>', `<script src="${names['touch.js']}"></script>`);
const files = Object.fromEntries(['kestro-blast.js', 'kestro-blast.wasm', 'kestro-blast.data']
  .map((n) => [n, names[n]]));
page = replaceOnce(page, "startPage({ script: 'kestro-blast.js' });",
                   `startPage({ script: 'kestro-blast.js', files: ${JSON.stringify(files)} });\n` +
                   "  if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js');");
publish('index.html', page);

// The service worker: this version's files in a cache of its own name.
const version = hashOf(written.map((n) => n + ':' + hashOf(fs.readFileSync(path.join(outDir, n)))).join('\n'));
const worker = `// The game's files for offline play: this version's are fetched and kept
// when the worker installs; once it takes over, older versions' caches go.
// The page (./ and index.html) comes from the network when there is one, so
// a new version is seen at once; everything else from the cache.
'use strict';
const cacheName = 'kestro-blast-${version}';
const files = ${JSON.stringify(['./', ...written], null, 2)};

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((keys) => Promise.all(keys
    .filter((key) => key.startsWith('kestro-blast-') && key !== cacheName)
    .map((key) => caches.delete(key)))).then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(fetch(request).then((response) => {
      if (!response.ok) throw new Error(response.status);
      return response;
    }).catch(() => caches.open(cacheName).then((cache) => cache.match('./'))));
    return;
  }
  event.respondWith(caches.open(cacheName).then((cache) => cache.match(request)
    .then((kept) => kept || fetch(request))));
});
`;
fs.writeFileSync(path.join(outDir, 'sw.js'), worker);

// Precompressed copies beside every file.
let saved = 0;
for (const name of [...written, 'sw.js']) {
  const data = fs.readFileSync(path.join(outDir, name));
  const gz = zlib.gzipSync(data, { level: 9 });
  const br = zlib.brotliCompressSync(data, {
    params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length },
  });
  if (br.length > 0.95 * data.length) continue;
  fs.writeFileSync(path.join(outDir, name + '.gz'), gz);
  fs.writeFileSync(path.join(outDir, name + '.br'), br);
  saved += data.length - br.length;
}
console.log(`${outDir}: ${written.length + 1} files (version ${version}), with .gz and .br copies ` +
            `(brotli saves ${(saved / 1024).toFixed(0)} KiB)`);
