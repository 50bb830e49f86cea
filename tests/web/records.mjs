// The catalog of recorded games (tests/records) for the browser tests: the sim's pictures and
// tones of each record, a look at every picture, tone, list append and record of a page, and the
// check of a replay against the sim's.
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const RECORDS = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../records');
// The page's speed for a replay (?speed=).
export const SPEED = 50;

export const catalog = readdirSync(RECORDS).filter((file) => file.endsWith('.record')).map((file) => file.slice(0, -7)).sort();
export const recordText = (name) => readFileSync(path.join(RECORDS, `${name}.record`), 'utf8');

// Consecutive pictures with the same text are one: the page's text has no colours.
export const distinct = (pictures) => pictures.filter((rows, i) => i === 0 || rows.join('\n') !== pictures[i - 1].join('\n'));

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

// In the page: every picture, tone, list append and record kept, on window.pallerokamu.
export function watchTheBridge() {
  const look = /** @type {any} */ (window).pallerokamu;
  const bridge = look.page;
  Object.assign(look, { pictures: [], tones: [], appends: 0, records: [] });
  const { present, tone, appendOpening, recordKept } = bridge;
  bridge.present = (...args) => { look.pictures.push(args[4].split('\n').map((row) => row.trimEnd())); present(...args); };
  bridge.tone = (hz, atMs) => { look.tones.push([hz, atMs]); tone(hz, atMs); };
  bridge.appendOpening = (...args) => { look.appends += 1; return appendOpening(...args); };
  bridge.recordKept = (text) => { look.records.push(text); recordKept(text); };
}

// Waits for the page's game to end, and what it showed.
// (Polled, as Chromium's and Firefox's drivers wait for a function each in their own way.)
export async function untilEnded(page, timeout = 120000) {
  for (const end = Date.now() + timeout; await page.evaluate(() => document.body.dataset.state) !== 'ended';) {
    assert.ok(Date.now() < end, 'the game did not end');
    await new Promise((resolve) => { setTimeout(resolve, 100); });
  }
  return page.evaluate(() => {
    const look = /** @type {any} */ (window).pallerokamu;
    return { pictures: look.pictures, tones: look.tones, appends: look.appends, records: look.records,
      status: Number(document.body.dataset.exitStatus) };
  });
}

// The replay of catalog record `name`, as untilEnded gives it, against the sim's pictures, tones and
// end; the list is never written and no record kept.
export function checkReplay(name, shown) {
  const text = recordText(name);
  assert.equal(shown.status, Number(text.match(/^end \d+ (\d+)$/m)[1]), `${name}: the exit status`);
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
}
