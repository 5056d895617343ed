// Serves the web version's folder on loopback: the right types for wasm and the packed assets,
// compressed (brotli or gzip, as the browser asks) and kept compressed in memory.
// node web/serve.mjs DIR [PORT]   (PORT 0: any free port; the line "serving http://..." says which)
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const root = fs.realpathSync(path.resolve(process.argv[2] || 'build-web'));
const port = Number(process.argv[3] ?? 8000);
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
};
const packed = new Map(); // "path encoding" -> { mtimeMs, body }

function compressed(file, stat, encoding) {
  const key = `${file} ${encoding}`;
  const hit = packed.get(key);
  if (hit && hit.mtimeMs === stat.mtimeMs) return hit.body;
  const raw = fs.readFileSync(file);
  const body = encoding === 'br'
    ? zlib.brotliCompressSync(raw, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 9, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: raw.length } })
    : zlib.gzipSync(raw, { level: 9 });
  packed.set(key, { mtimeMs: stat.mtimeMs, body });
  return body;
}

const server = http.createServer((req, res) => {
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.writeHead(405, { Allow: 'GET, HEAD' }).end();
    return;
  }
  let name;
  try {
    name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
  } catch {
    res.writeHead(400).end();
    return;
  }
  if (name.endsWith('/')) name += 'index.html';
  // Only files inside the folder: no "..", no symlinks out of it.
  const file = path.resolve(root, '.' + path.posix.normalize('/' + name));
  let stat;
  try {
    if (!fs.realpathSync(file).startsWith(root + path.sep)) throw new Error('outside');
    stat = fs.statSync(file);
    if (!stat.isFile()) throw new Error('not a file');
  } catch {
    res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    return;
  }
  const type = types[path.extname(file)] || 'application/octet-stream';
  const accepts = String(req.headers['accept-encoding'] || '');
  const encoding = /\bbr\b/.test(accepts) ? 'br' : /\bgzip\b/.test(accepts) ? 'gzip' : null;
  const headers = { 'Content-Type': type, 'Cache-Control': 'no-cache', Vary: 'Accept-Encoding' };
  let body;
  if (encoding) {
    body = compressed(file, stat, encoding);
    headers['Content-Encoding'] = encoding;
  } else {
    body = fs.readFileSync(file);
  }
  headers['Content-Length'] = body.length;
  res.writeHead(200, headers);
  res.end(req.method === 'HEAD' ? undefined : body);
});
// Everything is compressed before the first request, so no page load waits for it.
for (const name of fs.readdirSync(root)) {
  const file = path.join(root, name);
  const stat = fs.statSync(file);
  if (!stat.isFile()) continue;
  compressed(file, stat, 'br');
  compressed(file, stat, 'gzip');
}
server.listen(port, '127.0.0.1', () => {
  console.log(`serving http://127.0.0.1:${server.address().port}/ from ${root}`);
});
