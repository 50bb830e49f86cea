// The page around the game in headless Chromium: every screen shape, the browser's own keys and
// the focus, the phone keypad, the text mirror, the app that installs and plays offline, and the
// store that the player clears under a running game.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdirSync, mkdtempSync, rmSync, utimesSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { before, test } from 'node:test';
import { GAME_KEYS, HELD_TIME, launchWithProfile, press, serve, siteFolder, typeAhead, waitForScreen } from './browser.mjs';
import { staticServer } from './static_server.mjs';
import { readPng } from './png.mjs';
import { browser, server, useSession } from './session.mjs';

const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const SCREENSHOTS = path.join(repository, 'build/web/screenshots');
const { BLINK, PALETTE } = await import(pathToFileURL(path.join(siteFolder(), 'pc_tables.js')).href);

useSession({ browser: 'chromium' });
before(() => mkdirSync(SCREENSHOTS, { recursive: true }));

async function openPage(context, { speed = 50, url = server.url } = {}) {
  const page = await context.newPage();
  page.on('pageerror', (error) => assert.fail(`page error: ${error.message}`));
  await page.goto(`${url}index.html?speed=${speed}&time=${HELD_TIME}`);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  return page;
}

const VIEWPORTS = [
  { name: 'desktop 1280x800', width: 1280, height: 800, deviceScaleFactor: 1, scale: 'fit' },
  { name: 'desktop 1920x1080 at 2x', width: 1920, height: 1080, deviceScaleFactor: 2, scale: '3x4' },
  { name: 'desktop 2560x1440', width: 2560, height: 1440, deviceScaleFactor: 1, scale: 'fit' },
  { name: 'phone 390x844 at 3x', width: 390, height: 844, deviceScaleFactor: 3, touch: true, scale: 'fit' },
  { name: 'phone on its side 844x390 at 3x', width: 844, height: 390, deviceScaleFactor: 3, touch: true, scale: 'fit' },
  { name: 'tablet 820x1180 at 2x', width: 820, height: 1180, deviceScaleFactor: 2, touch: true, scale: 'fit' },
  { name: 'tablet on its side 1180x820 at 2x', width: 1180, height: 820, deviceScaleFactor: 2, touch: true, scale: 'fit' },
];

test('every screen shape: the screen and the keypad inside the window, nothing to scroll, whole dots where they fit', async () => {
  for (const view of VIEWPORTS) {
    const context = await browser.newContext({
      viewport: { width: view.width, height: view.height }, deviceScaleFactor: view.deviceScaleFactor,
      isMobile: Boolean(view.touch), hasTouch: Boolean(view.touch),
    });
    const page = await openPage(context);
    if (view.touch) await page.tap('#start');
    else await page.keyboard.press('Space');
    await waitForScreen(page, '<BUTTONII>');
    await page.screenshot({ path: path.join(SCREENSHOTS, `${view.name.replace(/\W+/g, '-')}.png`) });
    const layout = await page.evaluate(() => {
      const box = (element) => element.getBoundingClientRect().toJSON();
      return {
        scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
        frame: box(document.getElementById('frame')),
        scale: document.getElementById('frame').dataset.scale,
        // In a low window the controls fold away behind one button beside the screen.
        controls: getComputedStyle(document.getElementById('fold')).display === 'none'
          ? [...document.querySelectorAll('#controls button:not([hidden])')].map(box) : [box(document.getElementById('fold'))],
        keypadShown: !document.getElementById('keypad').hidden,
        keys: [...document.querySelectorAll('#keypad button')].map(box),
      };
    });
    const inside = (r, what) => {
      assert.ok(r.left >= 0 && r.top >= 0 && r.right <= view.width + 0.01 && r.bottom <= view.height + 0.01,
        `${view.name}: ${what} at ${JSON.stringify(r)} is outside the window`);
      assert.ok(r.width > 0 && r.height > 0, `${view.name}: ${what} has no size`);
    };
    assert.deepEqual(layout.scroll, [view.width, view.height], `${view.name}: the page scrolls`);
    inside(layout.frame, 'the screen');
    layout.controls.forEach((r, i) => inside(r, `button ${i + 1}`));
    assert.equal(layout.scale, view.scale, view.name);
    const [across, down] = [layout.frame.width, layout.frame.height].map((v) => v * view.deviceScaleFactor);
    if (view.scale === 'fit') {
      assert.ok(Math.abs(across / down - 4 / 3) < 0.01, `${view.name}: ${across}x${down} is not 4:3`);
    } else {
      const [a, d] = view.scale.split('x').map(Number);
      assert.deepEqual([across, down], [a * 720, d * 400], view.name);
    }
    // Layout keeps 64ths of a CSS pixel: a corner within them of a device pixel stands on it.
    for (const edge of [layout.frame.left, layout.frame.top]) {
      const device = edge * view.deviceScaleFactor;
      assert.ok(Math.abs(device - Math.round(device)) <= view.deviceScaleFactor / 64, `${view.name}: the screen's corner at ${device} stands between device pixels`);
    }
    assert.equal(layout.keypadShown, Boolean(view.touch), view.name);
    if (view.touch) {
      assert.equal(layout.keys.length, 10 + 1 + 11 + 11 + 1 + 1 + 7 + 1);
      layout.keys.forEach((r, i) => {
        inside(r, `key ${i + 1}`);
        assert.ok(r.height >= 30 && r.width >= 20, `${view.name}: key ${i + 1} is ${r.width}x${r.height}, too small for a finger`);
      });
      // Nothing overlaps the screen.
      for (const r of [...layout.keys, ...layout.controls]) {
        const apart = r.right <= layout.frame.left + 0.5 || r.left >= layout.frame.right - 0.5
          || r.bottom <= layout.frame.top + 0.5 || r.top >= layout.frame.bottom - 0.5;
        assert.ok(apart, `${view.name}: a key covers the screen`);
      }
    }
    await context.close();
  }
});

// A small frame, a phone and a big screen: how much of the window the screen takes at least (its
// width, its height), and where it stands.
const ROOMS = [
  { name: 'a small frame 480x320', width: 480, height: 320, screen: [420, 315] },
  { name: 'a phone 390x844 at 3x', width: 390, height: 844, deviceScaleFactor: 3, touch: true, screen: [389, 290], top: true },
  { name: 'a big screen 1920x1080', width: 1920, height: 1080, screen: [1300, 975] },
];

// Those of the visible controls of `selector` that the player cannot reach where they stand: not
// inside the window, or what a finger or the pointer finds at the middle is something else.
const outOfReach = (page, selector) => page.evaluate((which) => [...document.querySelectorAll(which)].filter((control) => {
  if (control.closest('[hidden]')) return false;
  const r = control.getBoundingClientRect();
  const [x, y] = [r.left + r.width / 2, r.top + r.height / 2];
  const found = r.width > 0 && x >= 0 && y >= 0 && x < innerWidth && y < innerHeight && document.elementFromPoint(x, y);
  return !(found && control.contains(found));
}).map((control) => control.id || control.getAttribute('aria-label') || control.textContent), selector);

test('a small frame, a phone and a big screen: the screen takes the room there is, every control within reach, fingers\' keys 44 px', async () => {
  for (const room of ROOMS) {
    const context = await browser.newContext({
      viewport: { width: room.width, height: room.height }, deviceScaleFactor: room.deviceScaleFactor ?? 1,
      isMobile: Boolean(room.touch), hasTouch: Boolean(room.touch),
    });
    const page = await openPage(context);
    if (room.touch) await page.tap('#start');
    else await page.keyboard.press('Space');
    await waitForScreen(page, '<BUTTONII>');
    await page.screenshot({ path: path.join(SCREENSHOTS, `${room.name.replace(/\W+/g, '-')}.png`) });
    const frame = await page.evaluate(() => document.getElementById('frame').getBoundingClientRect().toJSON());
    assert.ok(frame.width >= room.screen[0] && frame.height >= room.screen[1],
      `${room.name}: the screen is ${frame.width}x${frame.height}, not ${room.screen.join('x')} at least`);
    if (room.top) assert.ok(frame.top <= 4, `${room.name}: ${frame.top} px empty above the screen`);
    assert.deepEqual(await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.scrollHeight]),
      [room.width, room.height], `${room.name}: the page scrolls`);

    // Every control in reach, at once or behind the fold, whose button is then in reach too.
    const CONTROLS = '#controls button, #controls a';
    const folded = (await outOfReach(page, CONTROLS)).length > 0;
    if (folded) {
      assert.deepEqual(await outOfReach(page, '#fold'), [], `${room.name}: neither the controls nor the fold are in reach`);
      await page.click('#fold');
    }
    assert.deepEqual(await outOfReach(page, CONTROLS), [], `${room.name}: controls out of reach${folded ? ' with the fold open' : ''}`);
    assert.ok(await page.isVisible('#mute') && await page.isVisible('#download'), room.name);
    if (folded) await page.click('#fold');
    assert.deepEqual(await outOfReach(page, '#keypad button'), [], `${room.name}: keys out of reach`);
    if (folded) {
      // A game that ends opens the fold: its words and a new game at hand.
      await page.keyboard.press('Control+C');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => document.body.dataset.state === 'ended');
      assert.deepEqual(await outOfReach(page, '#new-game, #status'), [], `${room.name}: the end out of reach`);
    }
    if (room.touch) {
      const keys = await page.evaluate(() => [...document.querySelectorAll('#keypad button, #controls button:not([hidden])')]
        .map((key) => [key.textContent, key.getBoundingClientRect().height]));
      for (const [key, height] of keys) assert.ok(height >= 44, `${room.name}: ${key} is ${height} px tall`);
    }
    await context.close();
  }
});

test('the fullscreen button: the whole screen and back, the keys with the game after each', async () => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const page = await openPage(context);
  await page.keyboard.press('Space');
  await waitForScreen(page, '<BUTTONII>');
  for (const [inFullscreen, label] of [[true, 'Pois koko näytöstä'], [false, 'Koko näyttö']]) {
    await page.click('#fullscreen');
    await page.waitForFunction((wanted) => (document.fullscreenElement !== null) === wanted, inFullscreen);
    await page.waitForFunction((text) => document.getElementById('fullscreen').textContent === text, label);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  }
  await context.close();
});

// The cursor as the player sees it: the frame's pixels with the cursor lit and dark (its blink
// held at each phase), and the game's last cursor and the colour of its cell.
async function cursorPictures(page) {
  const hold = (phase) => page.evaluate((at) => {
    const [blink] = document.getElementById('cursor').getAnimations();
    blink.pause();
    blink.currentTime = at * Number(blink.effect.getComputedTiming().duration);
  }, phase);
  const frame = await page.evaluate(() => document.getElementById('frame').getBoundingClientRect().toJSON());
  await hold(0);
  const lit = readPng(await page.screenshot({ clip: frame }));
  await hold(0.75);
  const dark = readPng(await page.screenshot({ clip: frame }));
  await page.evaluate(() => document.getElementById('cursor').getAnimations()[0].play());
  return { lit, dark, at: await page.evaluate(() => window.cursorAt) };
}

// The cursor blinks at the game's VGA rate (8 frames lit, 8 dark) for ever, lit on scan lines 13 and 14 of
// its cell, every dot of the cell wide, in its cell's colour, and on no dot around them. Each dot
// is read at its centre, wherever the scaling puts its edges.
async function checkCursor(page, name) {
  const blink = await page.evaluate(() => {
    const [animation] = document.getElementById('cursor').getAnimations();
    const timing = animation.effect.getComputedTiming();
    return { state: animation.playState, duration: Number(timing.duration), iterations: timing.iterations };
  });
  assert.equal(blink.state, 'running', name);
  assert.equal(blink.iterations, Infinity, name);
  const period = (2 * BLINK.cursor_frames * 1000) / BLINK.frame_hz;
  assert.ok(Math.abs(blink.duration - period) < 0.5, `${name}: a blink of ${blink.duration} ms`);

  const { lit, dark, at } = await cursorPictures(page);
  const [sx, sy] = [lit.width / 720, lit.height / 400];
  const dot = (picture, x, y) => picture.rgbAt((x + 0.5) * sx, (y + 0.5) * sy);
  const cell = 720 / at.columns;
  const [left, top] = [(at.column - 1) * cell, (at.row - 1) * 16];
  const colour = PALETTE[at.attribute & 15];
  for (let x = left - 1; x <= left + cell; x++) {
    for (let y = top + 12; y <= top + 15; y++) {
      if (x < 0 || x >= 720 || y >= 400) continue;
      const where = `${name}: the dot ${x},${y} by the cursor on ${at.column},${at.row}`;
      if (x >= left && x < left + cell && y >= top + 13 && y <= top + 14) {
        assert.equal(dot(lit, x, y), colour, where);
        assert.notEqual(dot(dark, x, y), colour, `${where} never goes dark`);
      } else {
        assert.equal(dot(lit, x, y), dot(dark, x, y), `${where} blinks`);
      }
    }
  }
}

// Chromium's emulated device scales lay boxes out on whole CSS pixels, not device pixels as a
// screen of that scale does, so the cursor's dots are read in windows of one CSS pixel a device
// pixel: one where the dots are whole (3 by 4 pixels) and one where they are not.
test('the cursor blinks for ever over the dots of its cell, whole or fitted and as the window changes, and nothing of the page runs for it', async () => {
  for (const view of [{ name: 'desktop 2200x1700', width: 2200, height: 1700, scale: '3x4' }, VIEWPORTS[0]]) {
    const context = await browser.newContext({ viewport: { width: view.width, height: view.height } });
    await context.addInitScript(() => {
      window.timerRuns = 0;
      const setTimeout = window.setTimeout;
      window.setTimeout = (callback, ...rest) => setTimeout(() => { window.timerRuns++; callback(); }, ...rest);
      const requestAnimationFrame = window.requestAnimationFrame;
      window.requestAnimationFrame = (callback) => requestAnimationFrame((t) => { window.timerRuns++; callback(t); });
    });
    const page = await openPage(context);
    await page.evaluate(() => {
      const bridge = window.pallerokamu.page;
      const present = bridge.present;
      bridge.present = (cells, columns, column, row, ...rest) => {
        window.cursorAt = { columns, column, row, attribute: cells[((row - 1) * 80 + column - 1) * 2 + 1] };
        present(cells, columns, column, row, ...rest);
      };
    });
    await page.keyboard.press('Space');
    await waitForScreen(page, '<BUTTONII>');
    await page.keyboard.press('Enter');
    await waitForScreen(page, 'RESTARTTED');
    await page.waitForTimeout(1000);  // the splash and the text mirror done
    // Waiting for a key: the browser blinks the cursor, and no timer or frame of the page's runs.
    const runs = await page.evaluate(() => window.timerRuns);
    await page.waitForTimeout(1500);
    assert.equal(await page.evaluate(() => window.timerRuns), runs, `${view.name}: the page runs while waiting for a key`);
    assert.equal(await page.getAttribute('#frame', 'data-scale'), view.scale, view.name);
    await checkCursor(page, view.name);
    // A smaller window scales the screen otherwise, and the cursor with it.
    await page.setViewportSize({ width: Math.round(view.width * 0.8), height: Math.round(view.height * 0.8) });
    await page.waitForTimeout(300);
    await checkCursor(page, `${view.name} made smaller`);
    // The game ends: the cursor goes with it.
    await page.keyboard.press('Control+C');
    await page.keyboard.press('x');
    await page.waitForFunction(() => document.body.dataset.state === 'ended');
    assert.equal(await page.isHidden('#cursor'), true, `${view.name}: a cursor on an ended game`);
    await context.close();
  }
});

test('the browser keeps its keys; arrows and function keys but F5 go to the game; the focus comes back', async () => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const page = await openPage(context);
  // Each key as the page would get it: whether the page holds back the browser's action.
  const taken = (keys) => page.evaluate((list) => list.map(([key, modifiers]) => {
    const event = new KeyboardEvent('keydown', { key, ...modifiers, bubbles: true, cancelable: true });
    document.getElementById('screen').dispatchEvent(event);
    return event.defaultPrevented;
  }), keys);
  const BROWSERS = [['F5'], ['F11'], ['F12'], ['Tab'], ['r', { ctrlKey: true }], ['t', { ctrlKey: true }],
    ['ArrowLeft', { altKey: true }], ['d', { altKey: true }], ['Shift'], ['l', { metaKey: true }]];
  assert.deepEqual(await taken(BROWSERS), BROWSERS.map(() => false));
  assert.equal(await page.getAttribute('body', 'data-state'), 'ready', 'a browser key does not start the game');

  await page.keyboard.press('Space');
  await waitForScreen(page, '<BUTTONII>');
  const GAMES = [['ArrowUp'], ['ArrowRight'], ['Home'], ['PageDown'], ['F1'], ['F10'], ['Escape'], ['ä'], ['x'], ['@', { altKey: true, ctrlKey: true }]];
  assert.deepEqual(await taken(BROWSERS), BROWSERS.map(() => false));
  const GAME_ONLY = GAMES.filter(([key]) => key !== '@');  // AltGr arrives as Ctrl+Alt with its own state
  assert.deepEqual(await taken(GAME_ONLY), GAME_ONLY.map(() => true));
  await page.evaluate(() => window.pallerokamu.page.takeKeys(64));  // nothing of those reaches the title

  // Tab reaches the page's buttons; a button gives the keys back to the game.
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'mute');
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  // A cancelled "Tuo enkka.dat…" leaves the keys with the game too.
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#upload')]);
  assert.ok(chooser);
  await page.evaluate(() => document.getElementById('upload-file').dispatchEvent(new Event('cancel')));
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'RESTARTTED');
  await context.close();
});

test('the phone keypad: a tap starts the game, lower case with a shift for a capital, a space', async () => {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const page = await openPage(context);
  const tap = (text) => page.tap(`#keypad button:text-is("${text}")`);
  await tap('q');  // any key of the keypad starts the game, and is none of its keys
  await waitForScreen(page, '<BUTTONII>');
  await typeAhead(page, GAME_KEYS);
  await waitForScreen(page, 'Annahan nimes!:');
  for (const key of ['⇧', 'M', 'a', 't', 't', 'i', '␣', '⇧', 'V', 'ä']) await tap(key);
  await tap('↵');
  const rows = await waitForScreen(page, 'Painolla 210');
  assert.equal(rows[4], 'Matti Vä Painolla 210');
  await context.close();
});

test('the text mirror: only what a sighted player reads, each new message once, a typed name letter by letter', async () => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  await context.addInitScript(() => {
    window.mirrored = [];
    addEventListener('DOMContentLoaded', () => {
      const mirror = document.getElementById('screen-text');
      new MutationObserver(() => window.mirrored.push(mirror.textContent)).observe(mirror, { childList: true, characterData: true, subtree: true });
    });
  });
  const page = await openPage(context, { speed: 10 });
  await page.keyboard.press('Space');
  await page.waitForFunction(() => window.mirrored.length > 0 && window.mirrored.at(-1).includes('<BUTTONII>'), null, { timeout: 20000 });
  const title = await page.evaluate(() => window.mirrored);
  assert.equal(title.length, 1, `the title was announced ${title.length} times`);
  const rows = title[0].split('\n');
  for (const line of ['             PALLEROKAMU', ' Tekiä ei ota mitään vastuuta jos joku', '              By Vempu.']) {
    assert.ok(rows.includes(line), `${line} in\n${title[0]}`);
  }
  assert.ok(!title[0].includes('Pumpelonista'), 'the blue line on the blue screen is read by nobody');

  // The splash's block letters are no text; the first scene's creature moves, its words stay.
  await press(page, ['Enter', 'x']);
  await waitForScreen(page, '█ 00 █');
  const sceneStart = await page.evaluate(() => window.mirrored.length);
  await page.waitForTimeout(2000);  // frames of 300 ms at ten times the speed
  const scene = (await page.evaluate(() => window.mirrored)).slice(sceneStart);
  assert.ok(scene.length <= 1, `the scene was announced ${scene.length} times`);
  const all = (await page.evaluate(() => window.mirrored)).join('\n');
  assert.doesNotMatch(all, /[█▀▄▓▒░]/);

  // A name typed at the player's pace: each letter is the whole announcement; then the list's
  // new lines under the prompt.
  await typeAhead(page, GAME_KEYS.slice(2));
  await waitForScreen(page, 'Annahan nimes!:');
  await page.waitForTimeout(700);  // the mirror has spoken the prompt
  for (const letter of 'Sokea') {
    await page.keyboard.press(letter);
    await page.waitForFunction((typed) => window.mirrored.at(-1) === typed, letter, { timeout: 5000 })
      .catch(() => page.evaluate(() => window.mirrored.at(-1)).then((said) => assert.fail(`${letter} typed, and the mirror said:\n${said}`)));
  }
  await page.keyboard.press('Enter');
  await waitForScreen(page, /Sokea Painolla \d+/);
  await page.waitForFunction(() => /^(.+\n)*Sokea Painolla \d+$/.test(window.mirrored.at(-1)), null, { timeout: 5000 })
    .catch(() => page.evaluate(() => window.mirrored.at(-1)).then((said) => assert.fail(`the list's lines, and the mirror said:\n${said}`)));
  for (const said of await page.evaluate(() => window.mirrored)) {
    assert.doesNotMatch(said, /\n\s*\n/, `a run of empty lines in ${JSON.stringify(said)}`);
  }
  await context.close();
});

test('the app: installable, icons and favicon, plays offline, a new version replaces the old whole', async () => {
  const folder = mkdtempSync(path.join(os.tmpdir(), 'pallerokamu-app-'));
  const site = path.join(folder, 'site');
  cpSync(siteFolder(), site, { recursive: true });
  const own = await serve(site);
  const context = await launchWithProfile(path.join(folder, 'profile'));
  try {
    const failed = [];
    // The page asks its origin for a site's list, which a server without one refuses: no file of the page.
    const pageFile = (url) => !new URL(url).pathname.startsWith('/list/');
    context.on('requestfailed', (request) => pageFile(request.url()) && failed.push(request.url()));
    context.on('response', (response) => response.status() >= 400 && pageFile(response.url()) && failed.push(response.url()));
    let page = await openPage(context, { url: own.url });
    await page.evaluate(() => navigator.serviceWorker.ready);
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const manifest = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    const cacheNames = () => page.evaluate(() => caches.keys());
    const [first] = await cacheNames();
    assert.equal((await cacheNames()).length, 1);
    assert.deepEqual(failed, [], 'every file of the page, the icons among them, is there');

    // Offline: the server gone, a reload still plays.
    await own.close();
    await page.reload();
    await page.waitForFunction(() => document.body.dataset.state === 'ready');
    await page.keyboard.press('Space');
    await waitForScreen(page, '<BUTTONII>');

    // A new version: a changed file and its service worker. It installs beside the old one while
    // a tab of the old is open, and that tab goes on with the old files; once the tab has closed,
    // the new version serves every file and the old one is gone.
    const newVersion = (mark, seconds) => {
      appendFileSync(path.join(site, 'page.css'), `\n/* ${mark} */\n`);
      execFileSync('python3', [path.join(repository, 'web/make_service_worker.py'),
        path.join(repository, 'web/page/service_worker.js'), site, path.join(site, 'service_worker.js')]);
      // A web server tells a changed file by its time to the second: written in the same second as
      // the copy, the new files would be answered "not modified".
      const later = new Date(Date.now() + seconds * 1000);
      for (const file of ['page.css', 'service_worker.js']) utimesSync(path.join(site, file), later, later);
    };
    // The update is looked for again while none is found (the first look may come before the
    // server answers), and the new version is followed until it has installed or failed.
    const waitingVersion = () => page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      const settled = (worker) => new Promise((resolve) => {
        const check = () => worker.state !== 'installing' && resolve(worker.state);
        worker.addEventListener('statechange', check);
        check();
      });
      for (let look = 0; look < 20; look++) {
        await registration.update().catch(() => {});
        const worker = registration.installing || registration.waiting;
        if (worker) {
          const state = await Promise.race([settled(worker), new Promise((resolve) => setTimeout(resolve, 60000, 'still installing after 60 s'))]);
          return registration.waiting === worker ? 'waiting' : `the new version: ${state}`;
        }
        await new Promise((resolve) => setTimeout(resolve, 250));
      }
      return 'no new version found';
    });
    newVersion('the new version', 5);
    const again = await serve(site, new URL(own.url).port);
    try {
      assert.equal(await waitingVersion(), 'waiting', 'the new version waits');
      const css = () => page.evaluate(async () => (await fetch('page.css')).text());
      assert.doesNotMatch(await css(), /the new version/, 'the old tab keeps the old files');
      await page.waitForSelector('#new-version:not([hidden])');
      assert.match(await page.textContent('#new-version'), /Uusi versio on valmis.*A new version is ready/);
      await page.close();
      for (let attempt = 0; ; attempt++) {
        page = await openPage(context, { url: own.url });
        const names = await cacheNames();
        if (names.length === 1 && names[0] !== first) break;
        assert.ok(attempt < 10, `the caches stay ${names}`);
        await page.close();
        await new Promise((resolve) => setTimeout(resolve, 200));
      }
      assert.match(await css(), /the new version/);

      // Another version, taken from the page with its button: the tab starts again with it.
      newVersion('a newer version', 10);
      assert.equal(await waitingVersion(), 'waiting', 'the newer version waits');
      await page.waitForSelector('#new-version:not([hidden])');
      await Promise.all([page.waitForEvent('load'), page.click('#new-version button')]);
      await page.waitForFunction(() => document.body.dataset.state === 'ready');
      assert.match(await css(), /a newer version/);
    } finally {
      await again.close();
    }
  } finally {
    await context.close();
    rmSync(folder, { recursive: true, force: true });
  }
});

test('a page opened from a file says that it needs a web server', async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(`file://${siteFolder()}/index.html`);
  const text = await page.textContent('#start');
  assert.match(text, /tarvitsee verkkopalvelimen/);
  assert.match(text, /needs a web server/);
  assert.match(text, /\.\/play-web/);
  await context.close();
});

test("the site's data cleared in the middle of a game: the page says so, the game ends well, no entry is lost", async () => {
  const context = await browser.newContext();
  const page = await openPage(context);
  const cdp = await context.newCDPSession(page);
  for (const name of ['Eka', 'Toka']) {
    if (name === 'Toka') await page.click('#new-game');
    else await page.keyboard.press('Space');
    await typeAhead(page, GAME_KEYS);
    await waitForScreen(page, 'Annahan nimes!:');
    await cdp.send('Storage.clearDataForOrigin', { origin: new URL(server.url).origin, storageTypes: 'all' });
    await press(page, [...name, 'Enter']);
    await waitForScreen(page, `${name} Painolla 210`);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.body.dataset.state === 'ended');
    assert.equal(await page.getAttribute('body', 'data-exit-status'), '0', `game ${name}`);
    assert.match(await page.textContent('#status'), /tallennustila tyhjennettiin/);
  }
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  const chunks = [];
  for await (const chunk of await download.createReadStream()) chunks.push(chunk);
  const lines = Buffer.concat(chunks).toString('latin1').split('\r\n');
  assert.deepEqual(lines.filter((line) => line.endsWith(' Painolla 210')), ['Eka Painolla 210', 'Toka Painolla 210']);
  await context.close();
});

test('a load that fails says why, in Finnish and English, and never stays at "Ladataan…"', async () => {
  const CASES = [
    // the files missing from the site, and what the start screen then says
    [['page_modules.json.gz', 'game.js'], /sivun skriptit eivät latautuneet.*the page's scripts did not load/],
    [['pallerokamu.wasm', 'pallerokamu.wasm.gz'], /Peliä ei voitu ladata: pallerokamu\.wasm: 404.*The game could not be loaded/],
    [['font.bin', 'font.bin.gz'], /Peliä ei voitu ladata: font\.bin: 404/],
  ];
  const folder = mkdtempSync(path.join(os.tmpdir(), 'pallerokamu-broken-'));
  try {
    for (const [missing, said] of CASES) {
      const site = path.join(folder, missing[0]);
      cpSync(siteFolder(), site, { recursive: true });
      for (const file of missing) rmSync(path.join(site, file));
      const broken = await staticServer({ folder: site });
      const context = await browser.newContext();
      const page = await context.newPage();
      await page.goto(broken.url);
      await page.waitForFunction(() => document.body.dataset.state === 'failed', null, { timeout: 20000 });
      assert.match(await page.textContent('#start'), said, missing.join());
      await context.close();
      await broken.close();
    }
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
  // A file that the connection lost: the page's words, the browser's in the console.
  const context = await browser.newContext();
  await context.route('**/font.bin.gz', (route) => route.abort('connectionreset'));
  const page = await context.newPage();
  const warnings = [];
  page.on('console', (message) => message.type() === 'warning' && warnings.push(message.text()));
  await page.goto(server.url);
  await page.waitForFunction(() => document.body.dataset.state === 'failed', null, { timeout: 20000 });
  assert.equal(await page.textContent('#start'), 'Peliä ei voitu ladata: font.bin.gz: yhteys ei tuonut tiedostoa. ' +
    '(The game could not be loaded: font.bin.gz: the connection did not bring the file.)');
  assert.ok(warnings.some((text) => text.startsWith('font.bin.gz:')), warnings.join('\n'));
  await context.close();
});
