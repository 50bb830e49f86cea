// The page on a site with a list: two players with browsers of their own (each its own storage)
// play to entries; each end screen shows the site's list, the second with both entries; the
// "Lista" view plays an entry's record from its link; an entry made offline waits and goes when
// the browser is online again; a portal's frame of another origin posts to the list its operator
// allows (?list=); and the page says which list its end screen shows.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { GAME_KEYS, HELD_TIME, press, serve, siteFolder, typeAhead, waitForScreen } from './browser.mjs';
import { serveWithList } from './list_server.mjs';
import { browser, server as site, useSession } from './session.mjs';
import { staticServer } from './static_server.mjs';

useSession({ browser: 'chromium', serving: 'list' });

async function openPage(context, url = site.url) {
  const page = await context.newPage();
  page.on('pageerror', (error) => assert.fail(`page error: ${error.message}`));
  await page.goto(`${url}index.html?speed=50&time=${HELD_TIME}`);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  return page;
}

// A whole game to an entry named `name`: the end screen's rows, and then the game ended.
async function playTo(page, name) {
  await page.keyboard.press('Enter');
  await waitForScreen(page, '<BUTTONII>');
  await typeAhead(page, GAME_KEYS);
  await waitForScreen(page, 'Annahan nimes!:');
  await press(page, [...name, 'Enter']);
  const rows = await waitForScreen(page, `${name} Painolla 210`);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.body.dataset.state === 'ended');
  return rows;
}

async function untilEntries(count) {
  for (let tries = 0; tries < 300; tries++) {
    const entries = await site.entries();
    if (entries.length >= count) return entries;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.fail(`the site's list never had ${count} entries`);
}

test('two players meet on the site\'s list, and the "Lista" view plays each entry from its link', async () => {
  const first = await browser.newContext();
  const second = await browser.newContext();
  const one = await openPage(first);
  assert.match(await one.textContent('#list-source'), /sivuston yhteisen listan/);
  assert.ok(await one.isVisible('#site-list'));
  const shownFirst = await playTo(one, 'Eka');
  assert.ok(shownFirst.includes('Eka Painolla 210'));
  await untilEntries(1);

  const two = await openPage(second);
  const shownSecond = await playTo(two, 'Toka');
  assert.ok(shownSecond.includes('Eka Painolla 210') && shownSecond.includes('Toka Painolla 210'),
    `the end screen shows the site's list:\n${shownSecond.join('\n')}`);
  const entries = await untilEntries(2);
  assert.deepEqual(entries.map((e) => [e.name, e.weight]), [['Eka', 210], ['Toka', 210]]);

  await two.click('#site-list');
  await two.waitForSelector('#site-list-view li a');
  const links = await two.$$eval('#site-list-view li a', (as) => as.map((a) => [a.textContent, a.href]));
  assert.deepEqual(links.map(([text]) => text), ['Eka 210 kg', 'Toka 210 kg']);
  await two.click('#site-list-view li a >> nth=0');
  await waitForScreen(two, 'Eka');  // the replay types the first player's name
  await first.close();
  await second.close();
});

test('an entry made offline waits in the browser and goes once the browser is online again', async () => {
  const context = await browser.newContext();
  const page = await openPage(context);
  const before = (await site.entries()).length;
  await page.keyboard.press('Enter');
  await waitForScreen(page, '<BUTTONII>');
  await typeAhead(page, GAME_KEYS);
  await waitForScreen(page, 'Annahan nimes!:');
  await context.setOffline(true);
  await press(page, [...'Matka', 'Enter']);
  await waitForScreen(page, 'Matka Painolla 210');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => /odottaa/.test(document.getElementById('status').textContent));
  assert.equal((await site.entries()).length, before, 'nothing went');
  await context.setOffline(false);
  await page.waitForFunction(() => /on sivuston listalla/.test(document.getElementById('status').textContent));
  assert.ok((await untilEntries(before + 1)).some((e) => e.name === 'Matka'));
  await context.close();
});

test('a page from a server without a list speaks of no site list: no note of it, no Lista', async () => {
  const plain = await serve();
  try {
    const context = await browser.newContext();
    const page = await openPage(context, plain.url);
    assert.equal(await page.isVisible('#list-source'), false);
    assert.equal(await page.isVisible('#site-list'), false);
    await context.close();
  } finally {
    await plain.close();
  }
});

test('a portal\'s frame posts to the site\'s list of another origin where its operator allows that origin', async () => {
  const game = await staticServer({ folder: siteFolder(), prefixes: ['/html/123456/'] });
  const allowing = await serveWithList('--allow-origin', game.origin);
  const other = await serveWithList();
  const frameOf = (list) => `<!doctype html><iframe src="${game.url}?speed=50&time=${HELD_TIME}&list=${
    encodeURIComponent(`${list.url}list/`)}" width="800" height="600" sandbox="allow-scripts allow-same-origin"></iframe>`;
  const portal = await staticServer({
    folder: siteFolder(), prefixes: ['/none/'], host: '127.0.0.2',
    pages: { '/allowed.html': frameOf(allowing), '/not-allowed.html': frameOf(other) },
  });
  try {
    const context = await browser.newContext({ viewport: { width: 1024, height: 700 } });
    const page = await context.newPage();
    page.on('pageerror', (error) => assert.fail(`page error: ${error.message}`));
    await page.goto(`${portal.origin}/not-allowed.html`);
    let frame = page.frames().find((f) => f !== page.mainFrame());
    await frame.waitForFunction(() => document.body.dataset.state === 'ready');
    assert.match(await frame.textContent('#list-source'), /tämän selaimen oman listan/, 'an origin not allowed reads no list');

    await page.goto(`${portal.origin}/allowed.html`);
    frame = page.frames().find((f) => f !== page.mainFrame());
    await frame.waitForFunction(() => document.body.dataset.state === 'ready');
    assert.match(await frame.textContent('#list-source'), /sivuston yhteisen listan/);
    await page.mouse.click(400, 300);
    await frame.waitForFunction(() => document.body.dataset.state === 'playing');
    await typeAhead(frame, GAME_KEYS);
    await waitForScreen(frame, 'Annahan nimes!:');
    await press(page, [...'Portti', 'Enter']);
    await waitForScreen(frame, 'Portti Painolla 210');
    await page.keyboard.press('Enter');
    await frame.waitForFunction(() => /on sivuston listalla/.test(document.getElementById('status').textContent));
    assert.deepEqual((await allowing.entries()).map((e) => e.name), ['Portti']);
    assert.deepEqual(await other.entries(), []);
    await context.close();
  } finally {
    await Promise.all([game.close(), portal.close(), allowing.close(), other.close()]);
  }
});
