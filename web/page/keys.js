// @ts-check
// The keyboard: DOM key events to the PC's key codes, in the order typed, for the game to take.
// A plain key is its CP437 byte; an extended key is 0 and its scan code; Ctrl-C is Ctrl-Break.
// The browser keeps its own keys: Tab, F5, F11, F12 and every Ctrl, Alt and Meta shortcut but
// Ctrl-C are none of the game's, so they reload, move the focus or open the tools as ever.

const ENTER = 13;
const BACKSPACE = 8;
const ESCAPE = 27;

// Keys that the PC sends as 0 and a scan code (F5, 63, reloads the page instead).
const SCAN_CODES = {
  Home: 71, ArrowUp: 72, PageUp: 73, ArrowLeft: 75, ArrowRight: 77,
  End: 79, ArrowDown: 80, PageDown: 81, Insert: 82, Delete: 83,
  F1: 59, F2: 60, F3: 61, F4: 62, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
};
const PLAIN_KEYS = { Enter: ENTER, Backspace: BACKSPACE, Escape: ESCAPE };

export class Keyboard {
  // codeOfCharacter: a Unicode code point to its CP437 code, -1 when it has none.
  constructor(codeOfCharacter) {
    this.codeOfCharacter = codeOfCharacter;
    this.codes = [];
    this.breakPressed = false;
    this.wake = null;
  }

  // The codes of one DOM key event, or null when the key is none of the game's.
  static codesOf(event, codeOfCharacter) {
    const ctrl = event.ctrlKey && !event.getModifierState('AltGraph');
    if (ctrl && !event.altKey && (event.code === 'KeyC' || event.key === 'c' || event.key === 'C')) return 'break';
    if (event.key === 'Cancel' || (ctrl && event.key === 'Pause')) return 'break';
    if (ctrl || event.metaKey || (event.altKey && !event.getModifierState('AltGraph'))) return null;
    if (event.key in PLAIN_KEYS) return [PLAIN_KEYS[event.key]];
    if (event.key in SCAN_CODES) return [0, SCAN_CODES[event.key]];
    const characters = [...event.key];
    if (characters.length !== 1) return null;  // Shift, Dead, Unidentified and the like
    const code = codeOfCharacter(characters[0].codePointAt(0));
    return code < 0 ? [] : [code];  // a character without a CP437 code is dropped
  }

  // A keydown: true when it was the game's, so the browser's own action is held back.
  keyDown(event) {
    const codes = Keyboard.codesOf(event, this.codeOfCharacter);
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
