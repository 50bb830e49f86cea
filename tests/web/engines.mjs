// The cases that every engine besides Chromium plays alike, as one table: the start-up, a meal, a
// name typed with ä and ö and the list kept across a reload; recorded games replayed to the sim's
// pictures and tones; and the page in a portal's frames. Each engine's file (firefox.test.mjs,
// webkit.test.mjs) runs the table in a process of its own, beside the others; what the engines do
// differently stands in ENGINES, beside it. Chromium plays these and more in its own files.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { GAME_KEYS, HELD_TIME, storedScores, typeAhead } from './browser.mjs';
import * as firefox from './firefox.mjs';
import { CLICK_TEXT } from './portal.mjs';
import { SPEED, checkReplay, recordText, untilEnded, watchTheBridge } from './records.mjs';
import { browser, portals, server, useSession } from './session.mjs';
import { isReady } from './tab.mjs';
import * as webkit from './webkit.mjs';

const ENGINES = {
  firefox: {
    name: 'Firefox',
    driver: firefox,
    // The frame settles at its start screen, which asks for a click: Firefox lets the test look
    // into the frame without focusing it.
    settle: async (portal, game) => {
      await game.until(isReady);
      assert.equal(await game.evaluate(() => document.getElementById('start').textContent), CLICK_TEXT);
    },
    focusTaken: (portal, game) => game.evaluate(() => document.hasFocus()),
    // A Firefox that finds no audio device never lets the page's audio context run.
    soundRan: (tab) => tab.evaluate(() => window.audioRan),
  },
  webkit: {
    name: 'WebKit',
    driver: webkit,
    // Looked at from the portal's page alone: going into the frame would give it the focus (and
    // its start screen would then rightly ask for a key). The frame loads and is given time to
    // settle.
    settle: async (portal) => {
      await portal.until(() => window.frameLoaded);
      await new Promise((resolve) => setTimeout(resolve, 1500));
    },
    focusTaken: (portal) => portal.evaluate(() => document.activeElement.tagName === 'IFRAME'),
    // Its audio runs even where no device plays it (and the driver has no script to watch it with).
    soundRan: async () => true,
  },
};

// An eating screen, whole: its first line and its last, seen at one look.
const EATEN = [' Rouskis, nam, hyvää, aahhh, orkkujen', 'Annathan pian lisää!!'];
const NO_DEVICE = /ääntä \(selain ei löydä äänilaitetta\).*sound \(the browser finds no audio device\)/;
const NO_DEVICE_NOTE = 'Täällä peli toimii ilman: ääntä (selain ei löydä äänilaitetta). (Here the game plays without: sound (the browser finds no audio device).)';
// "Äijä Pökkö Painolla 210" in the list's file: CP437, CR LF.
const ENTRY = [142, ...Buffer.from('ij'), 132, ...Buffer.from(' P'), 148, ...Buffer.from('kk'), 148, ...Buffer.from(' Painolla 210\r\n')];

// What the page says it lacks, as the sound ran or never did: the note that the browser finds no
// audio device exactly when it never ran, and once.
function checkSound(losses, ran, what) {
  assert.equal(NO_DEVICE.test(losses), !ran, `${what}: the sound ${ran ? 'ran' : 'never ran'}, and the page said: ${losses}`);
  assert.ok(losses.split('äänilaitetta').length <= 2, `${what}: ${losses}`);
}

const CASES = [
  {
    name: (engine) => `${engine}: the start-up, a meal, a name with ä and ö, and the list kept across a reload`,
    async run(engine) {
      const tab = await engine.driver.openPage(browser, `${server.url}index.html?speed=50&time=${HELD_TIME}`);
      await tab.press([' ']);
      const title = await tab.screen('<BUTTONII>');
      assert.ok(title.includes('             PALLEROKAMU'), title.join('\n'));
      // The game's keys up to its beer, the fourth meal, typed ahead; the meal's eating screen
      // waits for the key that closes it, and the rest of the game follows.
      const beer = GAME_KEYS.indexOf('5') + 1;
      await typeAhead(tab, GAME_KEYS.slice(0, beer));
      await tab.until((eaten) => eaten.every((line) => (window.pallerokamu?.rows ?? '').includes(line)), EATEN);
      await typeAhead(tab, GAME_KEYS.slice(beer));
      await tab.screen('Annahan nimes!:');
      // By now the sound has run, or the page has said that there is no device for it.
      const ran = await engine.soundRan(tab);
      checkSound(await tab.losses(), ran, 'at the name');
      await tab.press([...'Äijä Pökkö', 'Enter']);
      const rows = await tab.screen('Painolla 210');
      assert.equal(rows[4], 'Äijä Pökkö Painolla 210');
      await tab.press(['Enter']);
      await tab.until(() => document.body.dataset.state === 'ended');
      assert.equal(await tab.losses(), ran ? '' : NO_DEVICE_NOTE, 'nothing else is lacking');

      await tab.reload();
      await tab.until(isReady);
      assert.deepEqual((await storedScores(tab)).slice(-ENTRY.length), ENTRY);
      await tab.close();
    },
  },
  {
    // A whole game of thirty menus with a name of ä and ö, and a game recorded on a terminal.
    name: (engine) => `${engine}: records of the sim and of the terminal replay from their links to the sim's pictures and tones`,
    async run(engine) {
      for (const name of ['thirty_menus', 'terminal_wrong_key_and_arrow']) {
        const tab = await engine.driver.openPage(browser, `${server.url}index.html?speed=${SPEED}#record=${encodeURIComponent(recordText(name))}`);
        await tab.evaluate(watchTheBridge);
        await tab.press([' ']);
        checkReplay(name, await untilEnded(tab));
        await tab.close();
      }
    },
  },
  {
    name: (engine) => `${engine} on a portal: no focus taken, one click to play; without allow-same-origin it plays and says what it lacks`,
    async run(engine) {
      for (const name of ['with-origin', 'without-origin']) {
        const { portal, game, close } = await engine.driver.openFramed(browser, `${portals.sites[0].origin}/${name}.html`);
        await engine.settle(portal, game);
        assert.equal(await engine.focusTaken(portal, game), false, `${name}: the frame took the focus`);
        await portal.press(['Enter']);  // the portal's key, not the game's
        await new Promise((resolve) => setTimeout(resolve, 300));
        assert.equal(await game.evaluate(() => document.body.dataset.state), 'ready', `${name}: a key of the portal started the game`);
        await portal.click(400, 300);  // the portal's overlay
        await portal.click(400, 300);  // the frame
        await game.until(() => document.body.dataset.state === 'playing');
        await typeAhead(game, GAME_KEYS);
        await game.screen('Annahan nimes!:');
        await game.press([...'Kehys', 'Enter']);
        await game.screen('Kehys Painolla 210');
        // By now the offline copy is made or refused.
        const [losses, ran] = [await game.losses(), await engine.soundRan(game)];
        checkSound(losses, ran, name);
        if (name === 'with-origin') assert.equal(losses, ran ? '' : NO_DEVICE_NOTE, name);
        else for (const lost of [/offline-kopiota/, /lista säilyy vain tämän käynnin ajan/]) assert.match(losses, lost, name);
        await close();
      }
    },
  },
];

// The table's cases on `engine` (a key of ENGINES), with its own browser, the page's server and a
// portal's.
export function testEngine(key) {
  const engine = ENGINES[key];
  useSession({ browser: key, withPortals: true });
  for (const { name, run } of CASES) test(name(engine.name), () => run(engine));
}
