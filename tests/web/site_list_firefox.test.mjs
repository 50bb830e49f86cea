// The site's list in Firefox: an entry already on the site's list and the player's new one both
// show on the end screen, and the new one is kept on the site's list.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { GAME_KEYS, HELD_TIME, press, typeAhead } from './browser.mjs';
import { serveWithList } from './list_server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
// A game played in the page to the entry "Eka Painolla 210", dated yesterday (UTC) so that the site
// believes when it was played whatever day the test runs.
const yesterday = new Date(Date.now() - 24 * 60 * 60 * 1000).toISOString().slice(0, 10);
const EKA = readFileSync(path.join(here, '../list_server/page_held_game.record'), 'utf8')
  .replace(/^(start \S+) \S+ \S+ held$/m, `$1 ${yesterday} +00:00 held`);

let site;
let browser;
before(async () => {
  site = await serveWithList();
  browser = await puppeteer.launch({
    browser: 'firefox', protocol: 'webDriverBiDi', headless: true,
    executablePath: process.env.PALLEROKAMU_FIREFOX || '/usr/bin/firefox-esr',
  });
});
after(async () => {
  await browser?.close();
  await site?.close();
});

async function until(page, condition, ...args) {
  return (await page.waitForFunction(condition, { timeout: 30000, polling: 100 }, ...args)).jsonValue();
}
const screenWith = (page, text) => until(page, (plain) => {
  const rows = window.pallerokamu?.rows ?? '';
  return rows.includes(plain) && rows;
}, text);

test('Firefox: the end screen shows the site\'s list with the new entry, which the site keeps', async () => {
  const posted = await fetch(`${site.url}list/records`, { method: 'POST', body: EKA });
  assert.equal(posted.status, 201);
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1024, height: 768 });
  page.on('pageerror', (error) => assert.fail(`page error: ${error.message}`));
  await page.goto(`${site.url}index.html?speed=50&time=${HELD_TIME}`);
  await until(page, () => document.body.dataset.state === 'ready');
  await press(page, ['Enter']);
  await screenWith(page, '<BUTTONII>');
  await typeAhead(page, GAME_KEYS);
  await screenWith(page, 'Annahan nimes!:');
  await press(page, [...'Kettu', 'Enter']);
  const rows = await screenWith(page, 'Kettu Painolla 210');
  assert.match(rows, /\nEka Painolla 210 *\nKettu Painolla 210 *\n/);
  await press(page, ['Enter']);
  await until(page, () => /on sivuston listalla/.test(document.getElementById('status').textContent));
  assert.deepEqual((await site.entries()).map((e) => e.name), ['Eka', 'Kettu']);
  await context.close();
});
