// The one set-up of a browser test file: the server it serves the page from, a game portal's
// servers if it asks for them, and one browser, all started at once before the file's first test
// and all ended after its last, whatever failed, a start that failed included. node --test runs
// each file in a process of its own, so each file has its own; what they share is this one pair of
// hooks. What a file's tests use is exported here, and set once started.
import { after, before } from 'node:test';
import { launch, launchTabbed, serve } from './browser.mjs';
import { launchFirefox } from './firefox.mjs';
import { serveWithList } from './list_server.mjs';
import { startPortals } from './portal.mjs';
import { launchWebKit } from './webkit.mjs';

// Each a way to start something, resolving to [what the tests use, what ends it].
const SERVERS = {
  // The static server of the built site folder: { url, close }.
  site: async () => { const server = await serve(); return [server, server.close]; },
  // A site's list server beside the page: { url, entries(), close }.
  list: async () => { const server = await serveWithList(); return [server, server.close]; },
};
const BROWSERS = {
  chromium: async () => { const browser = await launch(); return [browser, () => browser.close()]; },  // playwright-core
  'chromium tabs': async () => { const browser = await launchTabbed(); return [browser, () => browser.close()]; },  // puppeteer-core
  firefox: async () => { const browser = await launchFirefox(); return [browser, () => browser.close()]; },
  webkit: async () => { const { session, close } = await launchWebKit(); return [session, close]; },  // the driver's session
};

export let server;
// { game, sites, close } of startPortals.
export let portals;
export let browser;

// Starts `browser` (a key of BROWSERS), the server `serving` (a key of SERVERS, or null for none)
// and, with `withPortals`, a portal's servers for the file's tests.
export function useSession({ browser: engine, serving = 'site', withPortals = false }) {
  const ends = [];
  before(async () => {
    const starts = [
      BROWSERS[engine]().then(([started, end]) => { browser = started; return end; }),
      serving && SERVERS[serving]().then(([started, end]) => { server = started; return end; }),
      withPortals && startPortals().then((started) => { portals = started; return started.close; }),
    ].filter(Boolean);
    const results = await Promise.allSettled(starts);
    ends.push(...results.filter((r) => r.status === 'fulfilled').map((r) => r.value));
    const failed = results.find((r) => r.status === 'rejected');
    if (failed) throw failed.reason;
  });
  after(async () => {
    const results = await Promise.allSettled(ends.map(async (end) => end()));
    const failed = results.find((r) => r.status === 'rejected');
    if (failed) throw failed.reason;
  });
}
