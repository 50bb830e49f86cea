// The page's key rule on its own: a DOM key event to the PC's key codes, the browser's own keys
// left alone. The game's key rule stands in as a few characters; the rule itself is tested through
// the WebAssembly in editions.test.mjs and in C++. The page's scripts as the build leaves them.
import assert from 'node:assert/strict';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { test } from 'node:test';
import { siteFolder } from './browser.mjs';

const site = (file) => import(pathToFileURL(path.join(siteFolder(), file)).href);
const { Keyboard } = await site('keys.js');
const { KEY_NUMBERS } = await site('pc_tables.js');

const CP437 = { ä: 132, ö: 148, Ä: 142 };
const codeOfCharacter = (c) => {
  const ch = String.fromCodePoint(c);
  if (ch in CP437) return CP437[ch];
  return c >= 0x20 && c < 0x7f ? c : KEY_NUMBERS.none;
};

function keyEvent(key, { code = '', ctrl = false, alt = false, meta = false, altGraph = false } = {}) {
  return {
    key, code, ctrlKey: ctrl, altKey: alt, metaKey: meta,
    getModifierState: (name) => name === 'AltGraph' && altGraph,
  };
}

test('key events to PC codes, and the keys that stay the browser\'s', () => {
  const CASES = [
    // key, modifiers, the codes (null: the browser's key)
    ['a', {}, [97]],
    ['Z', {}, [90]],
    [' ', {}, [32]],
    ['ä', {}, [132]],
    ['Ä', {}, [142]],
    ['ö', {}, [148]],
    ['€', {}, []],                                   // no key by the game's rule: dropped
    ['@', { ctrl: true, alt: true, altGraph: true }, [64]],  // AltGr on a Finnish keyboard
    ['Enter', {}, [13]],
    ['Backspace', {}, [8]],
    ['Escape', {}, [27]],
    ['ArrowUp', {}, [0, 72]],
    ['ArrowLeft', {}, [0, 75]],
    ['Home', {}, [0, 71]],
    ['Delete', {}, [0, 83]],
    ['F1', {}, [0, 59]],
    ['F4', {}, [0, 62]],
    ['F6', {}, [0, 64]],
    ['F10', {}, [0, 68]],
    ['c', { code: 'KeyC', ctrl: true }, 'break'],
    ['Cancel', {}, 'break'],
    ['Pause', { ctrl: true }, 'break'],
    ['F5', {}, null],
    ['F11', {}, null],
    ['F12', {}, null],
    ['Tab', {}, null],
    ['r', { code: 'KeyR', ctrl: true }, null],
    ['ArrowLeft', { alt: true }, null],
    ['d', { alt: true }, null],
    ['c', { meta: true }, null],
    ['Shift', {}, null],
    ['Dead', {}, null],
    ['Unidentified', {}, null],
  ];
  for (const [key, modifiers, codes] of CASES) {
    assert.deepEqual(Keyboard.codesOf(keyEvent(key, modifiers), codeOfCharacter), codes, `${key} ${JSON.stringify(modifiers)}`);
  }
});
