// @ts-check
// The keyboard: DOM key events to the PC's key codes, in the order typed, for the game to take.
// A plain key is its CP437 byte; an extended key is 0 and its scan code; Ctrl-C is Ctrl-Break.
// The browser keeps its own keys: Tab, F5, F11, F12 and every Ctrl, Alt and Meta shortcut but
// Ctrl-C are none of the game's, so they reload, move the focus or open the tools as ever.

import { KEYS, KEY_NUMBERS, SCAN_CODES } from './pc_tables.js';

// Keys that the PC sends as 0 and a scan code (F5 reloads the page instead).
const SCAN_KEYS = {
  Home: SCAN_CODES.home, ArrowUp: SCAN_CODES.up, PageUp: SCAN_CODES.page_up, ArrowLeft: SCAN_CODES.left,
  ArrowRight: SCAN_CODES.right, End: SCAN_CODES.end, ArrowDown: SCAN_CODES.down, PageDown: SCAN_CODES.page_down,
  Insert: SCAN_CODES.insert, Delete: SCAN_CODES.del, F1: SCAN_CODES.f1, F2: SCAN_CODES.f2, F3: SCAN_CODES.f3,
  F4: SCAN_CODES.f4, F6: SCAN_CODES.f6, F7: SCAN_CODES.f7, F8: SCAN_CODES.f8, F9: SCAN_CODES.f9,
  F10: SCAN_CODES.f10,
};
const PLAIN_KEYS = { Enter: KEYS.enter, Backspace: KEYS.backspace, Escape: KEYS.escape };

export class Keyboard {
  // keyOfCharacter: a Unicode code point to its key number, by the game's own rule (the
  // WebAssembly's pallerokamu_key): a CP437 code, KEY_NUMBERS.extended and a scan code, or
  // KEY_NUMBERS.ctrl_break or KEY_NUMBERS.none.
  constructor(keyOfCharacter) {
    this.keyOfCharacter = keyOfCharacter;
    this.codes = [];
    this.breakPressed = false;
    this.wake = null;
  }

  // The codes of one DOM key event, or null when the key is none of the game's.
  static codesOf(event, keyOfCharacter) {
    const ctrl = event.ctrlKey && !event.getModifierState('AltGraph');
    if (ctrl && !event.altKey && (event.code === 'KeyC' || event.key === 'c' || event.key === 'C')) return 'break';
    if (event.key === 'Cancel' || (ctrl && event.key === 'Pause')) return 'break';
    if (ctrl || event.metaKey || (event.altKey && !event.getModifierState('AltGraph'))) return null;
    if (event.key in PLAIN_KEYS) return [PLAIN_KEYS[event.key]];
    if (event.key in SCAN_KEYS) return [0, SCAN_KEYS[event.key]];
    const characters = [...event.key];
    if (characters.length !== 1) return null;  // Shift, Dead, Unidentified and the like
    const key = keyOfCharacter(characters[0].codePointAt(0));
    if (key === KEY_NUMBERS.ctrl_break) return 'break';
    if (key >= KEY_NUMBERS.extended) return [0, key - KEY_NUMBERS.extended];
    return key === KEY_NUMBERS.none ? [] : [key];  // a character that is no key is dropped
  }

  // Whether a key is one of the game's, which the start screen takes as its start: known without
  // the game's rule for characters, which only says which key a character is.
  static isGameKey(event) { return Keyboard.codesOf(event, () => 0) !== null; }

  // A keydown: true when it was the game's, so the browser's own action is held back.
  keyDown(event) {
    const codes = Keyboard.codesOf(event, this.keyOfCharacter);
    if (codes === null) return false;
    if (codes === 'break') this.pressBreak();
    else this.type(codes);
    return true;
  }

  type(codes) {
    if (codes.length === 0) return;
    this.codes.push(...codes);
    this.woken();
  }

  pressBreak() {
    this.breakPressed = true;
    this.woken();
  }

  woken() {
    const wake = this.wake;
    this.wake = null;
    if (wake) wake();
  }

  take(capacity) { return Uint8Array.from(this.codes.splice(0, capacity)); }

  takeBreak() {
    const pressed = this.breakPressed;
    this.breakPressed = false;
    return pressed;
  }

  hasInput() { return this.codes.length > 0 || this.breakPressed; }

  // Resolves when input comes or after `realMs` (never, when negative).
  waitForInput(realMs) {
    if (this.hasInput()) return Promise.resolve();
    return new Promise((resolve) => {
      const timer = realMs >= 0 ? setTimeout(() => { this.wake = null; resolve(); }, realMs) : null;
      this.wake = () => { clearTimeout(timer); resolve(); };
    });
  }

  clear() {
    this.codes = [];
    this.breakPressed = false;
  }
}
