// Recorded games in headless Chromium: every record of the catalog (tests/records), carried in a
// link's fragment, replays to the sim's pictures in their order and its tones, never writing the
// list; a game played in the page is kept as a record whose link replays it picture for picture;
// a record that is not one is refused with its line.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { press } from './browser.mjs';
import { SPEED, catalog, checkReplay, distinct, goldenPictures, recordText, untilEnded, watchTheBridge } from './records.mjs';
import { browser, server, useSession } from './session.mjs';

useSession({ browser: 'chromium' });

// A page whose every picture, tone, list append and record the test sees.
async function openWatched(hash = '') {
  const page = await (await browser.newContext()).newPage();
  page.on('pageerror', (error) => assert.fail(`page error: ${error.message}`));
  await page.goto(`${server.url}index.html?speed=${SPEED}${hash}`);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  await page.evaluate(watchTheBridge);
  return page;
}


test('every record of the catalog replays from its link to the sim\'s pictures and tones, the list untouched', async () => {
  assert.ok(catalog.length >= 3);
  for (const name of catalog) {
    const text = recordText(name);
    const page = await openWatched(`#record=${encodeURIComponent(text)}`);
    await page.keyboard.press('Space');  // the start: sound is allowed, and the replay runs
    checkReplay(name, await untilEnded(page));
    await page.context().close();
  }
});

test('a game played in the page is kept as a record, for download and as a link that replays it', async () => {
  const page = await openWatched();
  await page.keyboard.press('Space');
  await page.waitForFunction(() => /** @type {any} */ (window).pallerokamu.rows.includes('<BUTTONII>'));
  await press(page, ['Enter', 'x', '5']);  // the title, the start-up's key, and beer in the first scene
  await page.waitForFunction(() => /** @type {any} */ (window).pallerokamu.rows.includes('Annathan pian'),
    null, { timeout: 60000 });
  await page.keyboard.press('Control+C');
  const played = await untilEnded(page);
  assert.equal(played.records.length, 1);
  const [record] = played.records;
  // The start names its date and offset from UTC; the first turn's weight is a checkpoint.
  assert.match(record, /^pallerokamu record 2\nversion \S+\nstart \d\d:\d\d:\d\d\.\d\d \d{4}-\d\d-\d\d [+-]\d\d:\d\d\n/);
  assert.match(record, /\nturn \d+ 20\n/);
  assert.match(record, /\nbreak \d+\nend 0 255\n$/);
  assert.ok(await page.isVisible('#save-record'));
  const link = await page.getAttribute('#record-link', 'href');
  assert.equal(link, `${page.url().split('#')[0]}#record=${encodeURIComponent(record)}`);

  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-record')]);
  assert.match(download.suggestedFilename(), /^pallerokamu-.*\.record$/);
  assert.equal(readFileSync(await download.path(), 'utf8'), record);

  const again = await openWatched(link.slice(link.indexOf('#')));
  await again.keyboard.press('Space');
  const replayed = await untilEnded(again);
  assert.equal(replayed.status, 255);
  assert.deepEqual(distinct(replayed.pictures), distinct(played.pictures), 'the same pictures in the same order');
});

test('a record the game parts from stops there, says where in one line and ends with a status of its own', async () => {
  const text = readFileSync(new URL('../records/parted/heavier_at_turn_3.record', import.meta.url), 'utf8');
  const says = Number([...text.matchAll(/^turn \d+ (\d+)$/gm)][2][1]);  // 5 kg more than the game's
  const page = await openWatched(`#record=${encodeURIComponent(text)}`);
  await page.keyboard.press('Space');
  const replayed = await untilEnded(page);
  const outOfStep = await page.evaluate(async () => (await import('./pc_tables.js')).STATUS.out_of_step);
  assert.equal(replayed.status, outOfStep);
  assert.ok((await page.textContent('#status'))
    .includes(`the record and the game part at turn 3: the record says ${says} kg, the game ${says - 5} kg`));
  assert.ok(replayed.pictures.at(-1).some((row) => row.includes(`Elukkasi painaa ${says - 5} kg`)));
  await page.context().close();
});

test('a file larger than any record is refused before it is read, and the page answers', async () => {
  const page = await openWatched();
  const largest = await page.evaluate(async () => (await import('./pc_tables.js')).LARGEST_RECORD_BYTES);
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#watch')]);
  await chooser.setFiles({ name: 'huge.record', mimeType: 'text/plain', buffer: Buffer.alloc(largest + 1, 'x') });
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('huge.record'));
  assert.match(await page.textContent('#status'), /Peliä huge\.record ei voi katsoa: larger than any record/);
  await page.keyboard.press('Space');
  await page.waitForFunction(() => /** @type {any} */ (window).pallerokamu.rows.includes('<BUTTONII>'));
  await page.context().close();
});

// The thirty-menu game with the name's line filled by as many keys as a record file holds, then
// cleared by Esc and the name typed as before: it ends as the game did.
function largestRecord(largest) {
  const [head, tail] = recordText('thirty_menus').split('\n1500 %8E\n');
  const rest = `1 %1B%8E\n${tail}`;
  return `${head}\n1500 %8E\n0 ${'x'.repeat(largest - head.length - 10 - rest.length - 3)}\n${rest}`;
}

test('a record as large as any record replays to its end, and the page answers meanwhile', async () => {
  const page = await openWatched();
  const largest = await page.evaluate(async () => (await import('./pc_tables.js')).LARGEST_RECORD_BYTES);
  const text = largestRecord(largest);
  assert.equal(text.length, largest);
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#watch')]);
  await chooser.setFiles({ name: 'largest.record', mimeType: 'text/plain', buffer: Buffer.from(text) });
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('largest.record'));
  assert.match(await page.textContent('#status'), /Aloita, niin näet: largest\.record/);
  await page.keyboard.press('Space');
  const replayed = await untilEnded(page, 240000);  // each look at the page is the page answering
  assert.equal(replayed.status, 0);
  assert.deepEqual(replayed.pictures.at(-1), goldenPictures('thirty_menus').at(-1), 'the last picture');
  await page.context().close();
});

test('a record that is not one is refused with its line, and the start plays a game', async () => {
  const bad = 'pallerokamu record 1\nversion 1.0.0\nstart 10:00:00.00\n5 %4\nend 0 0\n';
  const page = await openWatched(`#record=${encodeURIComponent(bad)}`);
  assert.match(await page.textContent('#status'), /line 4: a % is followed by two hexadecimal digits/);
  const newer = await openWatched(`#record=${encodeURIComponent('pallerokamu record 9\n')}`);
  assert.match(await newer.textContent('#status'), /line 1: a record of format 9, from a newer pallerokamu/);
  await page.keyboard.press('Space');
  await page.waitForFunction(() => /** @type {any} */ (window).pallerokamu.rows.includes('<BUTTONII>'));
});
