// The browser edition in WebKit (Debian's WebKitGTK through WebKitWebDriver): the start-up, a
// meal, a name typed with ä and ö, and the list kept across a reload, as in Chromium and Firefox;
// and the page in a portal's frames.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { GAME_KEYS, HELD_TIME, serve, storedScores, typeAhead } from './browser.mjs';
import { startPortals } from './portal.mjs';
import { launchWebKit } from './webkit.mjs';

let server;
let portals;
let webkit;
before(async () => {
  server = await serve();
  portals = await startPortals();
  webkit = await launchWebKit();
});
after(async () => {
  await webkit?.close();
  server?.close();
  await portals?.close();
});

// An eating screen, whole: its first line and its last, seen at one look.
const EATEN = ['Rouskis, nam, hyvää, aahhh, orkkujen', 'Annathan pian lisää!!'];

test('WebKit: the start-up, a meal, a name with ä and ö, and the list kept across a reload', async () => {
  const page = webkit.session;
  const screenHas = (text) => page.waitFor((wanted) => (window.pallerokamu?.rows ?? '').includes(wanted), [text]);
  await page.goto(`${server.url}index.html?speed=50&time=${HELD_TIME}`);
  await page.waitFor(() => document.body.dataset.state === 'ready');
  await page.press(' ');
  await screenHas('<BUTTONII>');
  assert.ok((await page.rows()).includes('PALLEROKAMU'));
  // The keys up to the beer, typed ahead; the meal's eating screen waits for the key that closes
  // it, and the rest of the game follows.
  const beer = GAME_KEYS.indexOf('5') + 1;
  await typeAhead(page, GAME_KEYS.slice(0, beer));
  await page.waitFor((eaten) => eaten.every((line) => (window.pallerokamu?.rows ?? '').includes(line)), [EATEN]);
  await typeAhead(page, GAME_KEYS.slice(beer));
  await screenHas('Annahan nimes!:');
  await page.press([...'Äijä Pökkö', 'Enter']);
  await screenHas('Äijä Pökkö Painolla 210');
  await page.press(['Enter']);
  await page.waitFor(() => document.body.dataset.state === 'ended');
  assert.equal(await page.evaluate(() => document.getElementById('losses').textContent), '', 'nothing is lacking');

  await page.refresh();
  await page.waitFor(() => document.body.dataset.state === 'ready');
  const stored = await storedScores(page);
  const entry = [142, ...Buffer.from('ij'), 132, ...Buffer.from(' P'), 148, ...Buffer.from('kk'), 148, ...Buffer.from(' Painolla 210\r\n')];
  assert.deepEqual(stored.slice(-entry.length), entry);
});

test('WebKit on a portal: no focus taken, one click to play; without allow-same-origin it plays and says what it lacks', async () => {
  const page = webkit.session;
  for (const name of ['with-origin', 'without-origin']) {
    // Looked at from the portal's page (going into the frame would give it the focus): the frame
    // loads and settles without taking it, and a key goes to the portal.
    await page.goto(`${portals.portals[0].origin}/${name}.html`);
    await page.waitFor(() => window.frameLoaded);
    await new Promise((resolve) => setTimeout(resolve, 1500));
    assert.notEqual(await page.evaluate(() => document.activeElement.tagName), 'IFRAME', `${name}: the frame took the focus`);
    await page.press(['Enter']);
    await page.enterFrame('iframe');
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'ready', `${name}: a key of the portal started the game`);
    await page.enterFrame(null);
    await page.click(400, 300);  // the portal's overlay
    await page.click(400, 300);  // the frame
    await page.enterFrame('iframe');
    await page.waitFor(() => document.body.dataset.state === 'playing');
    await typeAhead(page, GAME_KEYS);
    await page.waitFor(() => (window.pallerokamu?.rows ?? '').includes('Annahan nimes!:'));
    await page.press([...'Kehys', 'Enter']);
    await page.waitFor(() => (window.pallerokamu?.rows ?? '').includes('Kehys Painolla 210'));
    const losses = await page.evaluate(() => document.getElementById('losses').textContent);
    if (name === 'with-origin') assert.equal(losses, '');
    else for (const lost of [/offline-kopiota/, /lista säilyy vain tämän käynnin ajan/]) assert.match(losses, lost);
    await page.enterFrame(null);
  }
});
