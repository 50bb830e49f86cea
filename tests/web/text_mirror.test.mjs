// What the text mirror speaks when the screen changes, on its own: a new screen whole without its
// empty rows, a few changed rows alone, a grown row by what was added. The page's scripts as the
// build leaves them; page.test.mjs hears it in the game.
import assert from 'node:assert/strict';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { test } from 'node:test';
import { siteFolder } from './browser.mjs';

const { news } = await import(pathToFileURL(path.join(siteFolder(), 'text_mirror.js')).href);

// A screen of 25 rows from { row number: text }.
const screen = (rows) => Array.from({ length: 25 }, (_, i) => rows[i + 1] ?? '');
const PROMPT = { 2: ' Elukkasi kuoli.', 4: ' Annahan nimes!:' };

test('what changed, in as few words as say it', () => {
  const CASES = [
    // name, before, after, spoken
    ['the first screen: every readable row, no empty ones between', {}, { 2: '   PALLEROKAMU', 5: '', 9: '  By Vempu.' },
      '   PALLEROKAMU\n  By Vempu.'],
    ['a letter typed into a name: the letter', PROMPT, { ...PROMPT, 4: ' Annahan nimes!: S' }, 'S'],
    ['the next letter: that one alone', { ...PROMPT, 4: ' Annahan nimes!: So' }, { ...PROMPT, 4: ' Annahan nimes!: Sok' }, 'k'],
    ['a letter taken back: the row as it stands', { ...PROMPT, 4: ' Annahan nimes!: Sok' }, { ...PROMPT, 4: ' Annahan nimes!: So' },
      ' Annahan nimes!: So'],
    ['a new line under the old ones: the line', { 1: 'a', 2: 'b', 3: 'c' }, { 1: 'a', 2: 'b', 3: 'c', 4: 'd' }, 'd'],
    ['a new screen over an old one: the new one whole', { 1: 'a', 2: 'b', 3: 'c' }, { 1: 'a', 2: 'x', 3: 'y', 7: 'z' }, 'a\nx\ny\nz'],
    ['a row cleared and nothing new: nothing', { 1: 'a', 2: 'b', 3: 'c' }, { 1: 'a', 2: 'b' }, ''],
    ['the screen cleared: nothing', { 1: 'a' }, {}, ''],
    ['nothing changed: nothing', PROMPT, PROMPT, ''],
  ];
  for (const [name, before, after, spoken] of CASES) {
    assert.equal(news(screen(before), screen(after)), spoken, name);
  }
});
