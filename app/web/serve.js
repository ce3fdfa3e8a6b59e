// Serves the built page (build/web) on a local port with the MIME types it needs.
// usage: node serve.js [DIR] [PORT] [HOST]   (defaults: the page's folder, 8080, 127.0.0.1)
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
};

function serve(root, port, host, ready) {
  const base = path.resolve(root);
  const server = http.createServer((request, response) => {
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://page').pathname);
    } catch (error) {
      response.writeHead(400).end('bad request');
      return;
    }
    if (name.endsWith('/')) {
      name += 'index.html';
    }
    const file = path.resolve(base, '.' + name);
    const type = types[path.extname(file)];
    if (!file.startsWith(base + path.sep) || !type || (request.method !== 'GET' && request.method !== 'HEAD')) {
      response.writeHead(404).end('not found');
      return;
    }
    fs.stat(file, (error, stat) => {
      if (error || !stat.isFile()) {
        response.writeHead(404).end('not found');
        return;
      }
      response.writeHead(200, {'Content-Type': type, 'Content-Length': stat.size, 'Cache-Control': 'no-cache'});
      if (request.method === 'HEAD') {
        response.end();
        return;
      }
      fs.createReadStream(file).pipe(response);
    });
  });
  server.listen(port, host, () => ready && ready(server));
  return server;
}

module.exports = {serve};

if (require.main === module) {
  const root = process.argv[2] || path.join(__dirname, '..', '..', 'build', 'web');
  const port = Number(process.argv[3] || 8080);
  const host = process.argv[4] || '127.0.0.1';
  serve(root, port, host, (server) => {
    const address = server.address();
    console.log(`the game is at http://${host}:${address.port}/ (serving ${path.resolve(root)}; Ctrl-C stops)`);
  });
}
