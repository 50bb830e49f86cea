// The browser edition in headless Chromium: the page served from the built site folder, played
// with the keyboard, the screen read from the page's text mirror and checked in screenshots.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { GAME_KEYS, HELD_TIME, press, screenRows, siteFolder, typeAhead, waitForScreen } from './browser.mjs';
import { readPng } from './png.mjs';
import { browser, server, useSession } from './session.mjs';

const { PALETTE, STATUS, TITLE_TUNE } = await import(pathToFileURL(path.join(siteFolder(), 'pc_tables.js')).href);

const START_TEXT = 'Paina mitä tahansa näppäintä aloittaaksesi';
const [BLUE, GREEN, CYAN, BROWN] = [1, 2, 3, 6].map((colour) => PALETTE[colour]);

useSession({ browser: 'chromium' });

async function openPage(context, speed) {
  const page = await context.newPage();
  await page.setViewportSize({ width: 720, height: 700 });  // the screen 720 pixels wide
  page.on('pageerror', (error) => assert.fail(`page error: ${error.message}`));
  await page.goto(`${server.url}index.html?speed=${speed}&time=${HELD_TIME}`);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  return page;
}

// The screenshot of the PC screen, read at the centre of a cell (1-based, as the game counts).
async function picture(page, columns) {
  const png = readPng(await page.locator('#screen').screenshot());
  const sx = png.width / 720;
  const sy = png.height / 400;
  const cellWidth = 720 / columns;
  return {
    at: (x, y) => png.rgbAt((x + 0.5) * sx, (y + 0.5) * sy),  // the centre of a canvas pixel
    cell: (column, row) => png.rgbAt(((column - 1) * cellWidth + cellWidth / 2) * sx, ((row - 1) * 16 + 8) * sy),
    rowY: (row) => (row - 1) * 16 + 8,
  };
}

// The picture of a screen that holds `text`, and its rows. A scene moves on by itself, and on a
// loaded machine the picture may come a frame or a turn after the look: it is taken again until
// the rows before it and after it are the same.
async function steadyPicture(page, text, columns) {
  for (;;) {
    const rows = await waitForScreen(page, text);
    const shot = await picture(page, columns);
    if ((await screenRows(page)).join('\n') === rows.join('\n')) return { rows, shot };
  }
}

// Where a Finnish keyboard has the letters that a US one lacks: key events as Chromium gets them
// from such a keyboard (playwright's own layout is the US one).
const FINNISH_KEYS = { ä: ['Quote', 222], ö: ['Semicolon', 186] };
async function typeOnFinnishKeyboard(page, text) {
  const cdp = await page.context().newCDPSession(page);
  for (const ch of text) {
    const place = FINNISH_KEYS[ch.toLowerCase()];
    if (!place) {
      await page.keyboard.press(ch === ' ' ? 'Space' : ch);
      continue;
    }
    const [code, windowsVirtualKeyCode] = place;
    const shift = ch !== ch.toLowerCase() ? 8 : 0;
    const key = { key: ch, code, windowsVirtualKeyCode, modifiers: shift };
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', text: ch, unmodifiedText: ch, ...key });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
  }
  await cdp.detach();
}

// The bytes of the page's download of the high-score file.
async function downloadScores(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  const chunks = [];
  for await (const chunk of await download.createReadStream()) chunks.push(chunk);
  return Buffer.concat(chunks);
}

test('start-up: the start screen, the title, the splash, Enter and a key, the first scene', async () => {
  const context = await browser.newContext();
  const page = await openPage(context, 10);
  assert.equal(await page.textContent('#start'), START_TEXT);
  await page.keyboard.press('Space');
  let rows = await waitForScreen(page, '<BUTTONII>');
  assert.ok(rows.includes('             PALLEROKAMU'), rows.join('\n'));
  assert.ok(rows.includes('             <BUTTONII>'), rows.join('\n'));
  assert.equal((await picture(page, 40)).cell(2, 2), BLUE);

  await page.keyboard.press('Enter');
  rows = await waitForScreen(page, 'RESTARTTED');
  // The logo's first row: four full blocks from column 3, each 18 pixels wide at 40 columns.
  assert.match(rows[4], /^ {2}████▓/);
  const splash = await picture(page, 40);
  const y = splash.rowY(5);
  assert.equal(splash.at(35, y), CYAN);
  assert.equal(splash.at(36, y), GREEN);
  assert.equal(splash.at(36 + 4 * 18 - 1, y), GREEN);

  await page.keyboard.press('x');
  const scene = await steadyPicture(page, '█ 00 █', 80);
  const row = scene.rows.findIndex((r) => r.includes('█ 00 █'));
  const column = scene.rows[row].indexOf('█ 00 █') + 1;
  assert.equal(scene.shot.cell(column, row + 1), BROWN);
  await context.close();
});

test('a meal through the menu: the menu, the beer, the eating screen, the next turn', async () => {
  const context = await browser.newContext();
  const page = await openPage(context, 50);
  await page.keyboard.press('Space');
  await press(page, ['Enter', 'x', '5']);
  let rows = await waitForScreen(page, 'Yes sööör?');
  assert.ok(rows.indexOf(' NO MITÄS TUNGETAAN SUUHUN!?') >= 0, rows.join('\n'));
  assert.ok(rows.indexOf('    5.  KALJAA, KALJAA PALJO!') > rows.indexOf(' NO MITÄS TUNGETAAN SUUHUN!?'), rows.join('\n'));
  rows = await waitForScreen(page, 'Annathan pian lisää!!');
  assert.ok(rows.includes(' Rouskis, nam, hyvää, aahhh, orkkujen'), rows.join('\n'));
  await page.keyboard.press('x');
  // 20 kg, the beer's +3 and a drift of +10 on each of three turns: stage 1 hides the weight line,
  // so the first one to show is that of stage 2.
  rows = await waitForScreen(page, 'Elukkasi painaa');
  assert.equal(rows[0], '   Elukkasi painaa 53 kg');
  await context.close();
});

test('the title tune on the audio clock: its frequencies, each note as long as its pause', async () => {
  const context = await browser.newContext();
  // Every change of an audio parameter, with the audio time it is placed at and the page's time
  // when it was asked for.
  await context.addInitScript(() => {
    window.audioChanges = [];
    const setValueAtTime = AudioParam.prototype.setValueAtTime;
    AudioParam.prototype.setValueAtTime = function (value, time) {
      window.audioChanges.push([value, time, performance.now()]);
      return setValueAtTime.call(this, value, time);
    };
  });
  const page = await openPage(context, 1);
  await page.keyboard.press('Space');
  await page.waitForFunction(() => window.audioChanges.filter(([v]) => v > 1).length >= 13, null, { timeout: 20000 });
  // The gate opens and closes at 0 and 1; a frequency is 19 Hz or more.
  const notes = (await page.evaluate(() => window.audioChanges)).filter(([value]) => value > 1);
  TITLE_TUNE.forEach(([hz, ms], i) => {
    // The PC timer's frequency, up to a tenth of a hertz off the asked one at these notes
    // (editions.test.mjs checks it exactly).
    assert.ok(Math.abs(notes[i][0] - hz) < 0.1, `note ${i + 1} of ${hz} Hz sounded at ${notes[i][0]} Hz`);
    const lasted = (notes[i + 1][1] - notes[i][1]) * 1000;
    const asked = notes[i + 1][2] - notes[i][2];
    // A browser wakes a pause a millisecond or more late; a note must not last that much longer.
    // Only where the page itself fell behind (a loaded machine stalls the tab) and asked for the
    // next note that much later does the note last as long as it waited.
    assert.ok(Math.abs(lasted - ms) < 0.5 || (lasted > ms && asked > lasted - 2),
      `note ${i + 1} of ${ms} ms lasted ${lasted.toFixed(3)} ms, asked for after ${asked.toFixed(3)} ms`);
  });
  await context.close();
});

// One context for the next two tests: the high-score file that the first writes, the second
// finds again after a reload.
let scoreContext;
const NAME = 'Äijä Pökkö';

test('a game end with a typed name (ä and ö included) and the list', async () => {
  scoreContext = await browser.newContext();
  const page = await openPage(scoreContext, 50);
  await page.keyboard.press('Space');
  await typeAhead(page, GAME_KEYS);
  let rows = await waitForScreen(page, 'Annahan nimes!:');
  assert.equal(rows[0], ' Nyt mää kuolen lihan puutteeseen!!');
  assert.equal(rows[1], ' Pääsit TOP äärettömään listaan jätkä!');
  await typeOnFinnishKeyboard(page, NAME);
  await page.keyboard.press('Enter');
  // The shipped file's header line shows its first character; the entry is line 2.
  rows = await waitForScreen(page, 'Painolla 210');
  assert.equal(rows[2], ` Annahan nimes!: ${NAME}`);
  assert.equal(rows[4], `${NAME} Painolla 210`);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.body.dataset.state === 'ended');
  assert.equal(await page.getAttribute('body', 'data-exit-status'), '0');
  assert.equal((await screenRows(page))[4], `${NAME} Painolla 210`, 'the last picture stays');
  assert.equal(await page.textContent('#status'), 'Peli päättyi. Nimi tallennettiin pistelistaan. (The name was saved in the high-score list.)');
  assert.ok(await page.isVisible('#new-game'));
  await page.close();
});

test('the high-score file is kept across a reload and downloads byte for byte', async () => {
  const page = await openPage(scoreContext, 50);
  assert.equal(await page.textContent('#status'), '', 'a page of its own says nothing of its list');
  const bytes = await downloadScores(page);
  // Outside a frame nothing refuses a download: no word of a frame.
  assert.equal(await page.textContent('#status'), 'enkka.dat annettiin selaimelle tallennettavaksi. (enkka.dat was handed to the browser to save.)');
  const shipped = await (await fetch(`${server.url}enkka.dat`)).arrayBuffer();
  // Ä 142, ä 132, ö 148: the name in code page 437, then the DOS line end.
  const entry = Buffer.from([142, ...Buffer.from('ij'), 132, ...Buffer.from(' P'), 148, ...Buffer.from('kk'), 148,
    ...Buffer.from(' Painolla 210\r\n')]);
  assert.deepEqual(bytes, Buffer.concat([Buffer.from(shipped), entry]));
  await scoreContext.close();
});

test('a file that the player loads into the page is the one kept, and downloads as it was', async () => {
  const context = await browser.newContext();
  let page = await openPage(context, 50);
  const own = Buffer.from('Lista\r\nMin\x84 Painolla 999\r\n\x1a', 'latin1');
  await page.setInputFiles('#upload-file', { name: 'enkka.dat', mimeType: 'application/octet-stream', buffer: own });
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('tuotu'));
  assert.equal(await page.textContent('#status'), 'Pistelista enkka.dat tuotu ja tallennettu. (The high-score list enkka.dat was loaded and stored.)');
  await page.close();
  page = await openPage(context, 50);
  assert.deepEqual(await downloadScores(page), own);
  await context.close();
});

// Plays a whole game at the held time up to the name prompt.
async function playToName(page) {
  await page.keyboard.press('Space');
  await typeAhead(page, GAME_KEYS);
  await waitForScreen(page, 'Annahan nimes!:');
}

test('two tabs that end together both keep their entries', async () => {
  const context = await browser.newContext();
  const tabs = [await openPage(context, 50), await openPage(context, 50)];
  await Promise.all(tabs.map(playToName));
  await Promise.all(tabs.map(async (tab, i) => {
    await press(tab, [`${i + 1}`, 'Enter']);
    await waitForScreen(tab, 'Painolla 210');
  }));
  const stored = (await downloadScores(await openPage(context, 50))).toString('latin1');
  assert.deepEqual(stored.split('\r\n').filter((line) => line.endsWith(' Painolla 210')).sort(),
    ['1 Painolla 210', '2 Painolla 210']);
  await context.close();
});

test('a browser that gives the page no storage: the game plays, the list is kept for the visit, and the page says so once, in its own words', async () => {
  const CASES = [
    // how the browser refuses, what it says itself
    ['no IndexedDB at all', () => Object.defineProperty(window, 'indexedDB', { value: undefined }), null],
    ['an open refused with words of its own', () => {
      IDBFactory.prototype.open = () => {
        throw new DOMException("Failed to execute 'open' on 'IDBFactory': access to the Indexed Database API is denied in this context.", 'SecurityError');
      };
    }, /denied in this context/],
  ];
  for (const [name, refuse, cause] of CASES) {
    const context = await browser.newContext();
    await context.addInitScript(refuse);
    const page = await context.newPage();
    const warnings = [];
    page.on('console', (message) => message.type() === 'warning' && warnings.push(message.text()));
    await page.goto(`${server.url}index.html?speed=50&time=${HELD_TIME}`);
    await page.waitForFunction(() => document.body.dataset.state === 'ready');
    assert.equal(await page.textContent('#status'), '', `${name}: the note says it, not the status line too`);
    assert.match(await page.textContent('#losses'), /lista säilyy vain tämän käynnin ajan.*kept for this visit only/, name);
    if (cause) {
      assert.doesNotMatch(await page.textContent('body'), cause, `${name}: the browser's words on the page`);
      assert.ok(warnings.some((text) => cause.test(text)), `${name}: the cause is not in the console: ${warnings}`);
    }
    await playToName(page);
    await press(page, ['E', 'Enter']);
    await waitForScreen(page, 'E Painolla 210');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.body.dataset.state === 'ended');
    assert.equal(await page.getAttribute('body', 'data-exit-status'), '0', name);
    assert.equal(await page.textContent('#status'),
      'Peli päättyi. Nimi on pistelistassa tämän käynnin ajan. (The name is in the high-score list for this visit.)', name);
    await context.close();
  }
});

test('a write that the browser refuses ends the game as a failed write, and the page says why', async () => {
  const context = await browser.newContext();
  await context.addInitScript(() => {
    IDBObjectStore.prototype.put = function refused() {
      throw new DOMException('full', 'QuotaExceededError');
    };
  });
  const page = await openPage(context, 50);
  await playToName(page);
  await press(page, ['Enter']);
  await page.waitForFunction(() => document.body.dataset.state === 'ended');
  assert.equal(await page.getAttribute('body', 'data-exit-status'), String(STATUS.disk_write_error));
  assert.ok((await screenRows(page)).includes('Runtime error 101 at close_file(enkka.dat).'));
  assert.equal(await page.textContent('#status'), 'Peli päättyi virheeseen 101. Pistelistaa ei voitu tallentaa: selaimen tallennustila on täynnä. ' +
    "(The high-score list could not be saved: the browser's storage is full.)");
  await context.close();
});

test('Ctrl-C ends the game as Ctrl-Break, the last picture stays still and a new game starts', async () => {
  const context = await browser.newContext();
  await context.addInitScript(() => {
    window.timersSet = 0;
    const setTimeout = window.setTimeout;
    window.setTimeout = (...rest) => { window.timersSet++; return setTimeout(...rest); };
  });
  const page = await openPage(context, 50);
  await page.keyboard.press('Space');
  await waitForScreen(page, '<BUTTONII>');
  await page.keyboard.press('Control+C');
  // The title's tune writes nothing, so the break waits for the splash's first output.
  await page.waitForTimeout(200);
  assert.equal(await page.getAttribute('body', 'data-state'), 'playing');
  await page.keyboard.press('x');
  await page.waitForFunction(() => document.body.dataset.state === 'ended');
  assert.equal(await page.getAttribute('body', 'data-exit-status'), String(STATUS.ctrl_break));
  // The splash had cleared its cyan screen and was about to write its first piece.
  const rows = await screenRows(page);
  assert.deepEqual(rows.map((r) => r.trim()).filter((r) => r !== ''), ['^C']);
  assert.match(await page.textContent('#status'), /Ctrl-C/);
  // Nothing blinks on an ended game, so no timer runs (the text mirror's last one aside).
  await page.waitForTimeout(500);
  const timers = await page.evaluate(() => window.timersSet);
  await page.waitForTimeout(1000);
  assert.equal(await page.evaluate(() => window.timersSet), timers, 'a timer runs after the end');
  await page.click('#new-game');
  await page.waitForFunction(() => document.body.dataset.state === 'playing');
  await waitForScreen(page, '<BUTTONII>');
  await context.close();
});
