// Recorded games in headless Chromium: every record of the catalog (tests/records), carried in a
// link's fragment, replays to the sim's pictures in their order and its tones, never writing the
// list; a game played in the page is kept as a record whose link replays it picture for picture;
// a record that is not one is refused with its line.
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { launch, press, serve } from './browser.mjs';

const RECORDS = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../records');
const SPEED = 50;

let server;
let browser;
before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
});

// Consecutive pictures with the same text are one: the page's text has no colours.
const distinct = (pictures) => pictures.filter((rows, i) => i === 0 || rows.join('\n') !== pictures[i - 1].join('\n'));

// The sim's pictures of a catalog record, each as its 25 rows of text.
export function goldenPictures(name) {
  const lines = readFileSync(path.join(RECORDS, `${name}.screens.txt`), 'utf8').split('\n');
  const pictures = [];
  const byMoment = new Map();
  for (let at = 0; at < lines.length && lines[at];) {
    const [, moment, as] = lines[at].match(/^@ (\d+) ms: (?:as at (\d+) ms)?/);
    const rows = as ? byMoment.get(as) : lines.slice(at + 1, at + 26);
    at += as ? 1 : 26;
    byMoment.set(moment, rows);
    pictures.push(rows);
  }
  return distinct(pictures);
}

const goldenTones = (name) => readFileSync(path.join(RECORDS, `${name}.tones.txt`), 'utf8').split('\n')
  .filter(Boolean).map((line) => line.split(' ').map(Number));
const speakerFrequency = (hz) => (hz < 19 ? 0 : 1193182 / Math.floor(1193182 / hz));

// A page whose every picture, tone, list append and record the test sees.
async function openWatched(hash = '') {
  const page = await (await browser.newContext()).newPage();
  page.on('pageerror', (error) => assert.fail(`page error: ${error.message}`));
  await page.goto(`${server.url}index.html?speed=${SPEED}${hash}`);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  await page.evaluate(() => {
    const look = /** @type {any} */ (window).pallerokamu;
    const bridge = look.page;
    Object.assign(look, { pictures: [], tones: [], appends: 0, records: [] });
    const { present, tone, appendOpening, recordKept } = bridge;
    bridge.present = (...args) => { look.pictures.push(args[4].split('\n').map((row) => row.trimEnd())); present(...args); };
    bridge.tone = (hz, atMs) => { look.tones.push([hz, atMs]); tone(hz, atMs); };
    bridge.appendOpening = (...args) => { look.appends += 1; return appendOpening(...args); };
    bridge.recordKept = (text) => { look.records.push(text); recordKept(text); };
  });
  return page;
}

async function untilEnded(page, timeout = 120000) {
  await page.waitForFunction(() => document.body.dataset.state === 'ended', null, { timeout });
  return page.evaluate(() => {
    const look = /** @type {any} */ (window).pallerokamu;
    return { pictures: look.pictures, tones: look.tones, appends: look.appends, records: look.records,
      status: Number(document.body.dataset.exitStatus) };
  });
}

const catalog = readdirSync(RECORDS).filter((file) => file.endsWith('.record')).map((file) => file.slice(0, -7)).sort();

test('every record of the catalog replays from its link to the sim\'s pictures and tones, the list untouched', async () => {
  assert.ok(catalog.length >= 3);
  for (const name of catalog) {
    const text = readFileSync(path.join(RECORDS, `${name}.record`), 'utf8');
    const page = await openWatched(`#record=${encodeURIComponent(text)}`);
    await page.keyboard.press('Space');  // the start: sound is allowed, and the replay runs
    const shown = await untilEnded(page);
    assert.equal(shown.status, Number(text.trimEnd().split(' ').pop()), `${name}: the exit status`);
    const want = goldenPictures(name);
    const got = distinct(shown.pictures);
    for (let i = 0; i < Math.max(want.length, got.length); i++) {
      assert.deepEqual(got[i], want[i], `${name}: picture ${i} of ${want.length}`);
    }
    const tones = goldenTones(name);
    const heard = shown.tones.filter(([hz], i) => i === 0 || hz !== shown.tones[i - 1][0]);
    assert.deepEqual(heard.map(([hz]) => hz.toFixed(2)), tones.map(([, hz]) => speakerFrequency(hz).toFixed(2)), name);
    heard.forEach(([, atMs], i) => {
      const late = atMs - heard[0][1] - (tones[i][0] - tones[0][0]);
      assert.ok(Math.abs(late) < 20 * SPEED, `${name}: tone ${i} ${late} ms off the record's moment`);
    });
    assert.equal(shown.appends, 0, `${name}: a replay never writes the list`);
    assert.deepEqual(shown.records, [], `${name}: a replay is not kept as a record`);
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
  assert.match(record, /^pallerokamu record 1\nversion \S+\nstart \d\d:\d\d:\d\d\.\d\d\n/);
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

test('a record that is not one is refused with its line, and the start plays a game', async () => {
  const bad = 'pallerokamu record 1\nversion 1.0.0\nstart 10:00:00.00\n5 %4\nend 0 0\n';
  const page = await openWatched(`#record=${encodeURIComponent(bad)}`);
  assert.match(await page.textContent('#status'), /line 4: a % is followed by two hexadecimal digits/);
  const newer = await openWatched(`#record=${encodeURIComponent('pallerokamu record 9\n')}`);
  assert.match(await newer.textContent('#status'), /line 1: a record of format 9, from a newer pallerokamu/);
  await page.keyboard.press('Space');
  await page.waitForFunction(() => /** @type {any} */ (window).pallerokamu.rows.includes('<BUTTONII>'));
});
