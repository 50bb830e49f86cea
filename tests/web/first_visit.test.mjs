// A first visit on a slow line: the start screen comes before the game's files, takes the start
// while they come, and the game then begins with every key typed meanwhile, in order; a game's
// file that fails after the start says so on the start screen, and one that is slow says so too.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { HELD_TIME, typeAhead, waitForScreen } from './browser.mjs';
import { browser, server, useSession } from './session.mjs';

useSession({ browser: 'chromium' });

// A page whose game's WebAssembly is held back until `release` is called (or fails, with `fail`);
// `clock` gives the page a clock that the test moves.
async function heldBackPage({ clock = false } = {}) {
  const context = await browser.newContext();
  const page = await context.newPage();
  if (clock) await page.clock.install();
  let release;
  const answer = new Promise((resolve) => { release = resolve; });
  await page.route('**/pallerokamu.wasm.gz', async (route) => ((await answer) === 'fail' ? route.abort() : route.continue()));
  await page.goto(`${server.url}index.html?speed=50&time=${HELD_TIME}`);
  await page.waitForFunction(() => document.body.dataset.state === 'start');
  return { page, context, release: () => release('go'), fail: () => release('fail') };
}

const startText = (page) => page.evaluate(() => {
  const start = document.getElementById('start');
  return start.hidden ? null : start.textContent;
});

const STARTS = [
  { name: 'a key', start: (page) => page.keyboard.press('Space') },
  { name: 'a click', start: (page) => page.click('#start') },
];

test('the start screen before the game: a key or a click starts it, and the keys typed meanwhile reach it in order', async () => {
  for (const { name, start } of STARTS) {
    const { page, context, release } = await heldBackPage();
    assert.equal(await startText(page), 'Paina mitä tahansa näppäintä aloittaaksesi', name);
    assert.equal(await page.evaluate(() => window.pallerokamu), undefined, `${name}: the game came before the start screen`);
    await start(page);
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'starting', name);
    assert.equal(await startText(page), 'Ladataan…', name);
    // The title's key, then the start-up's: the splash is passed only when both came in order.
    await typeAhead(page, ['Enter', 'x']);
    release();
    await waitForScreen(page, '█ 00 █');
    assert.equal(await startText(page), null, `${name}: the start screen stayed`);
    await context.close();
  }
});

test("a game's file that fails after the start says why on the start screen", async () => {
  const { page, context, fail } = await heldBackPage();
  await page.keyboard.press('Space');
  fail();
  await page.waitForFunction(() => document.body.dataset.state === 'failed');
  assert.match(await startText(page), /^Peliä ei voitu ladata: .*pallerokamu\.wasm.*\(The game could not be loaded: /);
  await context.close();
});

test('a game that has not come 15 s after the page, when the player starts it, is said to be slow', async () => {
  const { page, context } = await heldBackPage({ clock: true });
  await page.clock.fastForward(16000);
  assert.equal(await startText(page), 'Paina mitä tahansa näppäintä aloittaaksesi', 'the prompt while nobody has started');
  await page.keyboard.press('Space');
  assert.match(await startText(page), /^Ladataan yhä… .*\(Still loading… /);
  await context.close();
});
