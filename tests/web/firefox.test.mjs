// The browser edition in Debian's Firefox ESR, driven by puppeteer-core over WebDriver BiDi: the
// start-up, a meal, a name typed with ä and ö, and the list kept across a reload; recorded games
// replayed to the sim's pictures and tones; and the page in a portal's frames. Firefox keeps its
// own storage partitioning (puppeteer's prefs turn it off).
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import puppeteer from 'puppeteer-core';
import { GAME_KEYS, HELD_TIME, press, serve, storedScores, typeAhead } from './browser.mjs';
import { CLICK_TEXT, startPortals } from './portal.mjs';
import { SPEED, checkReplay, recordText, untilEnded, watchTheBridge } from './records.mjs';

let server;
let portals;
let browser;
before(async () => {
  server = await serve();
  portals = await startPortals();
  browser = await puppeteer.launch({
    browser: 'firefox', protocol: 'webDriverBiDi', headless: true,
    executablePath: process.env.PALLEROKAMU_FIREFOX || '/usr/bin/firefox-esr',
    // Puppeteer's cookieBehavior0 gives frames of other sites the storage of their own site.
    extraPrefsFirefox: { 'browser.contentblocking.features.standard': '-tp,tpPrivate,cookieBehavior5,-cryptoTP,-fp', 'network.cookie.cookieBehavior': 5 },
  });
});
after(async () => {
  await browser?.close();
  server?.close();
  await portals?.close();
});

// Waits until `condition` holds in the page, and returns what it gave; a wait that times out says
// what the screen showed. The page is asked every 100 ms, not at its animation frames, which a
// loaded machine may hold.
async function until(page, condition, ...args) {
  try {
    return await (await page.waitForFunction(condition, { timeout: 30000, polling: 100 }, ...args)).jsonValue();
  } catch (error) {
    const seen = await page.evaluate(() => `state ${document.body.dataset.state}; the screen:\n${window.pallerokamu?.rows ?? ''}`)
      .catch((why) => `the page could not be read: ${why.message}`);
    error.message += `\n${seen}`;
    throw error;
  }
}

// An eating screen, whole: its first line and its last, seen at one look.
const EATEN = [' Rouskis, nam, hyvää, aahhh, orkkujen', 'Annathan pian lisää!!'];

// Whether the page's audio context ever ran, as the page sees it: a Firefox that finds no audio
// device never lets it run.
async function keepAudioContext(page) {
  await page.evaluateOnNewDocument(() => {
    const Context = window.AudioContext;
    window.AudioContext = class extends Context {
      constructor(...rest) {
        super(...rest);
        window.audioRan = this.state === 'running';
        this.addEventListener('statechange', () => { window.audioRan ||= this.state === 'running'; });
      }
    };
  });
}
const NO_DEVICE = /ääntä \(selain ei löydä äänilaitetta\).*sound \(the browser finds no audio device\)/;
const NO_DEVICE_NOTE = 'Täällä peli toimii ilman: ääntä (selain ei löydä äänilaitetta). (Here the game plays without: sound (the browser finds no audio device).)';

async function openPage(context) {
  const page = await context.newPage();
  await keepAudioContext(page);
  await page.setViewport({ width: 1024, height: 768 });
  page.on('pageerror', (error) => assert.fail(`page error: ${error.message}`));
  await page.goto(`${server.url}index.html?speed=50&time=${HELD_TIME}`);
  await until(page, () => document.body.dataset.state === 'ready');
  return page;
}

async function waitForScreen(page, text) {
  const shown = await until(page, (plain) => { const rows = window.pallerokamu?.rows ?? ''; return rows.includes(plain) && rows; }, text);
  return shown.split('\n').map((row) => row.trimEnd());
}

test('Firefox: the start-up, a meal, a name with ä and ö, and the list kept across a reload', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context);
  await page.keyboard.press('Space');
  let rows = await waitForScreen(page, '<BUTTONII>');
  assert.ok(rows.includes('             PALLEROKAMU'), rows.join('\n'));
  // The game's keys up to its beer, the fourth meal, typed ahead; the meal's eating screen waits
  // for the key that closes it, and the rest of the game follows.
  const beer = GAME_KEYS.indexOf('5') + 1;
  await typeAhead(page, GAME_KEYS.slice(0, beer));
  await until(page, (eaten) => eaten.every((line) => (window.pallerokamu?.rows ?? '').includes(line)), EATEN);
  await typeAhead(page, GAME_KEYS.slice(beer));
  rows = await waitForScreen(page, 'Annahan nimes!:');
  // By now the sound has run, or the page has said once that there is no device for it.
  const [ran, losses] = await page.evaluate(() => [window.audioRan, document.getElementById('losses').textContent]);
  assert.equal(NO_DEVICE.test(losses), !ran, `the sound ${ran ? 'ran' : 'never ran'}, and the page said: ${losses}`);
  assert.ok(losses.split('äänilaitetta').length <= 2, losses);
  await page.keyboard.type('Äijä Pökkö');
  await page.keyboard.press('Enter');
  rows = await waitForScreen(page, 'Painolla 210');
  assert.equal(rows[4], 'Äijä Pökkö Painolla 210');
  await page.keyboard.press('Enter');
  await until(page, () => document.body.dataset.state === 'ended');

  await page.reload();
  await until(page, () => document.body.dataset.state === 'ready');
  const entry = [142, ...Buffer.from('ij'), 132, ...Buffer.from(' P'), 148, ...Buffer.from('kk'), 148, ...Buffer.from(' Painolla 210\r\n')];
  assert.deepEqual((await storedScores(page)).slice(-entry.length), entry);
  await context.close();
});

// A whole game of thirty menus with a name of ä and ö, and a game recorded on a terminal.
test('Firefox: records of the sim and of the terminal replay from their links to the sim\'s pictures and tones', async () => {
  for (const name of ['thirty_menus', 'terminal_wrong_key_and_arrow']) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(`${server.url}index.html?speed=${SPEED}#record=${encodeURIComponent(recordText(name))}`);
    await until(page, () => document.body.dataset.state === 'ready');
    await page.evaluate(watchTheBridge);
    await page.keyboard.press('Space');
    checkReplay(name, await untilEnded(page));
    await context.close();
  }
});

test('Firefox on a portal: no focus taken, one click to play; without allow-same-origin it plays and says what it lacks', async () => {
  const context = await browser.createBrowserContext();
  for (const name of ['with-origin', 'without-origin']) {
    const page = await context.newPage();
    await page.setViewport({ width: 1024, height: 700 });
    await keepAudioContext(page);
    await page.goto(`${portals.portals[0].origin}/${name}.html`);
    const frame = page.frames().find((f) => f !== page.mainFrame());
    await until(frame, () => document.body.dataset.state === 'ready');
    assert.equal(await frame.evaluate(() => document.hasFocus()), false, `${name}: the frame took the focus`);
    assert.equal(await frame.evaluate(() => document.getElementById('start').textContent), CLICK_TEXT, name);
    await page.click('#play');
    await page.mouse.click(400, 300);
    await until(frame, () => document.body.dataset.state === 'playing');
    await typeAhead(frame, GAME_KEYS);
    await waitForScreen(frame, 'Annahan nimes!:');
    await press(page, [...'Kehys', 'Enter']);
    await waitForScreen(frame, 'Kehys Painolla 210');
    // By now the offline copy is made or refused.
    const [losses, ran] = await frame.evaluate(() => [document.getElementById('losses').textContent, window.audioRan]);
    assert.equal(NO_DEVICE.test(losses), !ran, `${name}: the sound ${ran ? 'ran' : 'never ran'}, and the page said: ${losses}`);
    if (name === 'with-origin') assert.equal(losses, ran ? '' : NO_DEVICE_NOTE);
    else for (const lost of [/offline-kopiota/, /lista säilyy vain tämän käynnin ajan/]) assert.match(losses, lost);
    await page.close();
  }
  await context.close();
});
