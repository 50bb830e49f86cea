// The list server of a site for the browser tests: the built server on a free port with a SQLite
// list in a folder of its own, serving the built page beside its list.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { siteFolder } from './browser.mjs';

const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// The server of a build tree: PALLEROKAMU_LIST_SERVER, or that of ./test's optimised tree.
export function listServerProgram() {
  return process.env.PALLEROKAMU_LIST_SERVER || path.join(repository, 'build/test/pallerokamu-list-server');
}

// Resolves to { url, entries(), close }; the games of the tests hold their time of day, which a
// site's list refuses unless told.
export async function serveWithList(...options) {
  const folder = mkdtempSync(path.join(tmpdir(), 'pallerokamu-site-list-'));
  const server = spawn(listServerProgram(), [
    '--sqlite', path.join(folder, 'list.db'), '--site', siteFolder(), '--take-held', '--burst', '1000', ...options,
  ], { stdio: ['ignore', 'pipe', 'inherit'] });
  const gone = once(server, 'exit');
  const close = async () => {
    server.kill();
    await gone;
    rmSync(folder, { recursive: true, force: true });
  };
  process.on('exit', () => server.kill());
  const [line] = await once(createInterface({ input: server.stdout }), 'line');
  const url = line.trim();
  const entries = async () => (await (await fetch(`${url}list/entries.json`)).json()).entries;
  return { url, entries, close };
}
