// The tables that every edition shares (tests/editions), through the page's paths: each character
// as a key event through the page's keyboard and the WebAssembly's key rule, and the title tune
// as the page's speaker is asked to play it. The terminal's test reads the same tables.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import { HELD_TIME } from './browser.mjs';
import { browser, server, useSession } from './session.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const rows = (name) => readFileSync(path.join(here, '../editions', name), 'utf8').split('\n')
  .filter((line) => line && !line.startsWith('#'));

useSession({ browser: 'chromium' });

async function openPage(speed = 1) {
  const page = await (await browser.newContext()).newPage();
  await page.goto(`${server.url}index.html?speed=${speed}&time=${HELD_TIME}`);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  return page;
}

test('typed characters give the table\'s keys through the page\'s keyboard and the game\'s key rule', async () => {
  const table = rows('typed_keys.txt').map((line) => {
    const [point, ...rest] = line.split(/\s+/);
    const words = [];
    for (const word of rest) {
      if (word !== '-' && word !== 'break' && !/^\d+$/.test(word)) break;
      words.push(word);
    }
    return { point: parseInt(point.slice(2), 16), expected: words.join(' '), line };
  });
  assert.ok(table.length >= 15);
  const page = await openPage();
  const got = await page.evaluate(async (points) => {
    const { Keyboard } = await import('./keys.js');
    const createGame = (await import('./pallerokamu.js')).default;
    const game = await createGame({ page: {}, print: () => {}, printErr: () => {} });
    return points.map((point) => {
      const event = {
        key: String.fromCodePoint(point), code: '', ctrlKey: false, altKey: false, metaKey: false,
        getModifierState: () => false,
      };
      const codes = Keyboard.codesOf(event, (c) => game._pallerokamu_key(c));
      if (codes === null) return 'the browser\'s';
      if (codes === 'break') return 'break';
      return codes.length === 0 ? '-' : codes.join(' ');
    });
  }, table.map((row) => row.point));
  table.forEach((row, i) => assert.equal(got[i], row.expected, row.line));
  await page.close();
});

test('the title tune sounds at the table\'s frequencies on the page\'s speaker', async () => {
  const sounded = new Map(rows('tones.txt').map((line) => line.split(/\s+/).map(Number)));
  const page = await openPage(20);
  const tune = await page.evaluate(async () => (await import('./pc_tables.js')).TITLE_TUNE);
  await page.evaluate(() => {
    const bridge = /** @type {any} */ (window).pallerokamu.page;
    const tone = bridge.tone;
    /** @type {any} */ (window).tones = [];
    bridge.tone = (hz, atMs) => {
      if (hz > 0) /** @type {any} */ (window).tones.push(hz);
      tone(hz, atMs);
    };
  });
  await page.keyboard.press('Enter');
  await page.waitForFunction((n) => /** @type {any} */ (window).tones.length >= n, tune.length, { timeout: 30000 });
  const heard = await page.evaluate(() => /** @type {any} */ (window).tones);
  // A note of the table sounds at the table's frequency; any other is at least within the step
  // between two divisors of the PC timer (its square over the timer's clock) of the one asked.
  const { pit_clock_hz: clock } = await page.evaluate(async () => (await import('./pc_tables.js')).SPEAKER);
  const inTable = tune.filter(([hz]) => sounded.has(hz)).length;
  assert.ok(inTable >= tune.length / 2, `${inTable} of the tune's ${tune.length} notes are in the table`);
  tune.forEach(([hz], i) => {
    const want = sounded.get(hz);
    if (want !== undefined) {
      assert.ok(Math.abs(heard[i] - want) < 1e-4, `note ${i + 1}: ${hz} Hz sounded at ${heard[i]} Hz`);
    } else {
      assert.ok(Math.abs(heard[i] - hz) <= (hz * hz) / clock, `note ${i + 1}: ${hz} Hz sounded at ${heard[i]} Hz`);
    }
  });
  await page.close();
});

test('a fault inside the WebAssembly ends the game with a word in Finnish and English', async () => {
  const page = await openPage();
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.body.dataset.state === 'playing');
  await page.evaluate(() => {
    /** @type {any} */ (window).pallerokamu.page.present = () => { throw new Error('a broken canvas'); };
  });
  await page.waitForFunction(() => document.body.dataset.state === 'failed', null, { timeout: 30000 });
  const status = await page.textContent('#status');
  assert.match(status, /Peli kaatui ohjelmavirheeseen: a broken canvas\. Lataa sivu uudelleen\./);
  assert.match(status, /The game failed: a broken canvas\. Reload the page\./);
  const tables = await page.evaluate(async () => (await import('./pc_tables.js')).STATUS);
  assert.equal(await page.getAttribute('body', 'data-exit-status'), String(tables.internal_error));
  await page.close();
});
