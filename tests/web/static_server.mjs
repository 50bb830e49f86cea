// A plain static web server for the tests and the figures, as a game portal or any host serves
// the site folder: under a sub-path, on a host of the loopback's own (127.0.0.2 is another site
// than 127.0.0.1), with or without the CORS header that a sandbox without allow-same-origin
// needs, and with pages of its own (a portal's page around the game's frame). No compression.
import { createServer } from 'node:http';
import { once } from 'node:events';
import { readFile, stat } from 'node:fs/promises';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml', '.png': 'image/png',
};

// folder: served under each of `prefixes` ('/html/123456/'); pages: { '/path': html } besides it.
// Resolves to { origin, url (of the first folder), close }.
export async function staticServer({ folder, prefixes = ['/'], host = '127.0.0.1', cors = false, pages = {} }) {
  const server = createServer(async (request, response) => {
    const headers = cors ? { 'Access-Control-Allow-Origin': '*' } : {};
    const { pathname } = new URL(request.url, 'http://host');
    if (pathname in pages) {
      response.writeHead(200, { ...headers, 'Content-Type': TYPES['.html'] }).end(pages[pathname]);
      return;
    }
    const prefix = prefixes.find((p) => pathname.startsWith(p));
    const name = prefix ? decodeURIComponent(pathname.slice(prefix.length)) || 'index.html' : null;
    const file = name && !name.includes('..') ? path.join(folder, name) : null;
    const info = file && await stat(file).catch(() => null);
    if (!info?.isFile()) {
      response.writeHead(404, headers).end();
      return;
    }
    const modified = new Date(Math.floor(info.mtimeMs / 1000) * 1000);
    if (request.headers['if-modified-since'] && new Date(request.headers['if-modified-since']) >= modified) {
      response.writeHead(304, headers).end();
      return;
    }
    response.writeHead(200, {
      ...headers, 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Last-Modified': modified.toUTCString(),
    }).end(await readFile(file));
  });
  server.listen(0, host);
  await once(server, 'listening');
  const origin = `http://${host}:${server.address().port}`;
  const close = () => new Promise((resolve) => {
    server.closeAllConnections();
    server.close(resolve);
  });
  return { origin, url: `${origin}${prefixes[0]}`, close };
}
