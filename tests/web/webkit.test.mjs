// The browser edition in WebKit (Debian's WebKitGTK through WebKitWebDriver): the start-up, a
// meal, a name typed with ä and ö, and the list kept across a reload, as in Chromium and Firefox.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { GAME_KEYS, HELD_TIME, serve } from './browser.mjs';
import { launchWebKit } from './webkit.mjs';

let server;
let webkit;
before(async () => {
  server = await serve();
  webkit = await launchWebKit();
});
after(async () => {
  await webkit?.close();
  server?.close();
});

const MEAL_ENDS = ['Annathan pian lisää!!', 'Nyt mää laihun!'];

test('WebKit: the start-up, a meal, a name with ä and ö, and the list kept across a reload', async () => {
  const page = webkit.session;
  const screenHas = (text) => page.waitFor((wanted) => (window.pallerokamu?.rows ?? '').includes(wanted), [text]);
  await page.goto(`${server.url}index.html?speed=50&time=${HELD_TIME}`);
  await page.waitFor(() => document.body.dataset.state === 'ready');
  await page.press(' ');
  await screenHas('<BUTTONII>');
  assert.ok((await page.rows()).includes('PALLEROKAMU'));
  // The keys up to the beer, each meal waiting for its own screen, then the rest of the game.
  const beer = GAME_KEYS.indexOf('5') + 1;
  await page.press(GAME_KEYS.slice(0, 2));
  for (const key of GAME_KEYS.slice(2, beer)) {
    await page.press([key]);
    await page.waitFor((ends, shown) => ends.some((end) => (window.pallerokamu?.rows ?? '').includes(end)) === shown, [MEAL_ENDS, key !== 'x']);
  }
  assert.ok((await page.rows()).includes('Rouskis, nam, hyvää, aahhh, orkkujen'));
  await page.press(GAME_KEYS.slice(beer));
  await screenHas('Annahan nimes!:');
  await page.press([...'Äijä Pökkö', 'Enter']);
  await screenHas('Äijä Pökkö Painolla 210');
  await page.press(['Enter']);
  await page.waitFor(() => document.body.dataset.state === 'ended');

  await page.refresh();
  await page.waitFor(() => document.body.dataset.state === 'ready');
  const stored = await page.evaluate(() => new Promise((resolve) => {
    indexedDB.open('pallerokamu', 1).onsuccess = (event) => {
      const get = event.target.result.transaction('files').objectStore('files').get('enkka.dat');
      get.onsuccess = () => resolve([...new Uint8Array(get.result)]);
    };
  }));
  const entry = [142, ...Buffer.from('ij'), 132, ...Buffer.from(' P'), 148, ...Buffer.from('kk'), 148, ...Buffer.from(' Painolla 210\r\n')];
  assert.deepEqual(stored.slice(-entry.length), entry);
});
