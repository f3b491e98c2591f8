// A static file server for the web build on 127.0.0.1.
//   node web/serve.js <folder> [port]     (port 0 or none: 8080)
// Prints the page's address. Also used by the browser tests as a module.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.keys': 'text/plain; charset=utf-8',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};

// mounts: [[url prefix, folder], ...], the first matching prefix wins.
function serve(mounts, port) {
  const server = http.createServer((request, response) => {
    const url = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const mount = mounts.find(([prefix]) => url.startsWith(prefix));
    let file = mount && path.join(mount[1], url.slice(mount[0].length));
    if (file && url.endsWith('/')) file = path.join(file, 'index.html');
    if (!file || !file.startsWith(path.resolve(mount[1])) || !fs.existsSync(file) ||
        !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end('not found');
      return;
    }
    response.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
    });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve(server)));
}

module.exports = { serve };

if (require.main === module) {
  const folder = path.resolve(process.argv[2] || 'build-web');
  const port = Number(process.argv[3] || 8080);
  serve([['/', folder]], port).then((server) => {
    console.log(`KESTRO-BLAST is served at http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
  });
}
