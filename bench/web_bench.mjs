// Figures of the browser edition, from the built page folder in headless Chromium:
//   node bench/web_bench.mjs [site folder]      (default build/web/web/site, as ./test builds it)
// the page's weight gzip'd; a first visit over a slow line (400 kbit/s, 400 ms each way and back,
// Chromium's own network emulation) from a plain static server that compresses nothing: the time
// to the start screen and to the game behind it, and the requests and bytes of the visit and of its offline copy; the time
// from navigation to the title's first picture; the tab's CPU while the game waits for a key (the
// cursor blinking) and after it has ended, beside a still page's; and the time to draw a stage
// picture.
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { GAME_KEYS, HELD_TIME, launch, press, serve, siteFolder, waitForScreen } from '../tests/web/browser.mjs';
import { staticServer } from '../tests/web/static_server.mjs';

const site = process.argv[2] || siteFolder();
const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

function weight() {
  const groups = { wasm: /\.wasm$/, 'game script (emscripten)': /^pallerokamu\.js$/, 'page scripts, html, css': /\.(js|html|css)$/, font: /^font\.bin$/ };
  const totals = Object.fromEntries(Object.keys(groups).map((g) => [g, { raw: 0, gzip: 0 }]));
  for (const name of readdirSync(site)) {
    const group = Object.keys(groups).find((g) => groups[g].test(name));
    if (!group) continue;
    const bytes = readFileSync(path.join(site, name));
    totals[group].raw += bytes.length;
    totals[group].gzip += gzipSync(bytes, { level: 9 }).length;
  }
  let all = 0;
  for (const [group, t] of Object.entries(totals)) {
    console.log(`weight ${group}: ${kb(t.gzip)} gzip'd (${kb(t.raw)})`);
    all += t.gzip;
  }
  console.log(`weight in all: ${kb(all)} gzip'd`);
}

async function cpuSeconds(cdp) {
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  const by = (type) => processInfo.filter((p) => p.type === type).reduce((s, p) => s + p.cpuTime, 0);
  return { renderer: by('renderer'), all: processInfo.reduce((s, p) => s + p.cpuTime, 0) };
}

// A first visit on a fresh profile over the slow line: the start screen's time after navigation,
// and every request of the page and of its service worker for some seconds after (a copy that
// the browser already held counts no bytes).
async function slowFirstVisit(browser, url) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const seen = { requests: 0, fromNetwork: 0, bytes: 0 };
  context.on('requestfinished', async (request) => {
    const { responseBodySize, responseHeadersSize } = await request.sizes();
    seen.requests++;
    if (responseBodySize >= 0) {
      seen.fromNetwork++;
      seen.bytes += responseBodySize + responseHeadersSize;
    }
  });
  // The start screen comes first ('start'), and takes a key before the game has come; 'ready' is
  // the game there too.
  await context.addInitScript(() => {
    new MutationObserver(() => {
      const state = document.body?.dataset.state;
      if (['start', 'starting', 'ready', 'playing'].includes(state)) window.startAt ??= performance.now();
      if (state === 'ready') window.readyAt ??= performance.now();
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ['data-state'] });
  });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 400, downloadThroughput: 50000, uploadThroughput: 50000 });
  await page.goto(url);
  await page.waitForFunction(() => window.readyAt, null, { timeout: 60000 });
  const { start, ready } = await page.evaluate(() => ({ start: window.startAt, ready: window.readyAt }));
  await page.evaluate(() => navigator.serviceWorker?.ready);
  await page.waitForTimeout(3000);
  await context.close();
  return { start, ready, ...seen };
}

const server = await serve(site);
const plain = await staticServer({ folder: site, prefixes: ['/html/123456/'] });
const browser = await launch();
try {
  weight();
  for (const [name, url] of [['./play-web\'s server', `${server.url}index.html`], ['a plain static server, under a sub-path', plain.url]]) {
    const visit = await slowFirstVisit(browser, url);
    console.log(`first visit at 400 kbit/s and 400 ms from ${name}: start screen ${visit.start.toFixed(0)} ms after navigation, ` +
      `the game ${visit.ready.toFixed(0)} ms; ` +
      `with the offline copy ${visit.requests} requests, ${visit.fromNetwork} from the network, ${kb(visit.bytes)}`);
  }
  const page = await browser.newPage({ viewport: { width: 1024, height: 768 } });
  const start = Date.now();
  await page.goto(`${server.url}index.html?speed=5`);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  const ready = Date.now() - start;
  await page.keyboard.press('Space');
  await waitForScreen(page, 'PALLEROKAMU');
  const title = Date.now() - start;
  console.log(`start screen ready ${ready} ms after navigation; the title's first picture ${title} ms after it (key pressed at once)`);

  // The splash waits for the start-up's key: nothing runs but the cursor's blink, which is the
  // browser's, for as long as it waits.
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'RESTARTTED');
  const cdp = await browser.newBrowserCDPSession();
  const measureCpu = async (what, seconds) => {
    const before = await cpuSeconds(cdp);
    await page.waitForTimeout(seconds * 1000);
    const afterwards = await cpuSeconds(cdp);
    const percent = (k) => ((100 * (afterwards[k] - before[k])) / seconds).toFixed(2);
    console.log(`CPU ${what}, over ${seconds} s: tab ${percent('renderer')} %, every process of the browser ${percent('all')} %`);
  };
  await page.waitForTimeout(1000);
  await measureCpu('while waiting for a key, the cursor blinking', 20);

  // Each picture of the turns: from the game's present to the pixels on the canvas.
  await page.evaluate(() => {
    const page = window.pallerokamu.page;
    const present = page.present;
    window.drawTimes = [];
    page.present = (cells, columns, ...rest) => {
      const t = performance.now();
      present(cells, columns, ...rest);
      if (columns === 80) window.drawTimes.push(performance.now() - t);
    };
  });
  await page.keyboard.press('x');
  await page.waitForFunction(() => window.drawTimes.length >= 8, null, { timeout: 60000 });
  const times = (await page.evaluate(() => window.drawTimes)).sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  console.log(`drawing a stage picture: median ${median.toFixed(2)} ms, longest ${times.at(-1).toFixed(2)} ms over ${times.length} pictures`);

  // A whole game at the held time, to its end: the last picture stays, and nothing should run.
  await page.goto(`${server.url}index.html?speed=50&time=${HELD_TIME}`);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  await page.keyboard.press('Space');
  await press(page, [...GAME_KEYS, 'B', 'Enter']);
  await waitForScreen(page, 'Painolla 210');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.body.dataset.state === 'ended');
  await page.waitForTimeout(1000);
  await measureCpu('after the game has ended', 10);

  await page.setContent('<canvas width="720" height="400" style="width: 960px; height: 600px"></canvas>');
  await page.waitForTimeout(1000);
  await measureCpu('of a still page with a canvas', 20);
} finally {
  await browser.close();
  server.close();
  await plain.close();
}
