// The site's list in Firefox: an entry already on the site's list and the player's new one both
// show on the end screen, and the new one is kept on the site's list.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { GAME_KEYS, HELD_TIME, typeAhead } from './browser.mjs';
import { openPage } from './firefox.mjs';
import { browser, server as site, useSession } from './session.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
// A game played in the page to the entry "Eka Painolla 210", dated yesterday (UTC) so that the site
// believes when it was played whatever day the test runs.
const yesterday = new Date(Date.now() - 24 * 60 * 60 * 1000).toISOString().slice(0, 10);
const EKA = readFileSync(path.join(here, '../list_server/page_held_game.record'), 'utf8')
  .replace(/^(start \S+) \S+ \S+ held$/m, `$1 ${yesterday} +00:00 held`);

useSession({ browser: 'firefox', serving: 'list' });

test('Firefox: the end screen shows the site\'s list with the new entry, which the site keeps', async () => {
  const posted = await fetch(`${site.url}list/records`, { method: 'POST', body: EKA });
  assert.equal(posted.status, 201);
  const page = await openPage(browser, `${site.url}index.html?speed=50&time=${HELD_TIME}`);
  await page.press(['Enter']);
  await page.screen('<BUTTONII>');
  await typeAhead(page, GAME_KEYS);
  await page.screen('Annahan nimes!:');
  await page.press([...'Kettu', 'Enter']);
  const rows = await page.screen('Kettu Painolla 210');
  assert.match(rows.join('\n'), /\nEka Painolla 210 *\nKettu Painolla 210 *\n/);
  await page.press(['Enter']);
  await page.until(() => /on sivuston listalla/.test(document.getElementById('status').textContent));
  assert.deepEqual((await site.entries()).map((e) => e.name), ['Eka', 'Kettu']);
  await page.close();
});
