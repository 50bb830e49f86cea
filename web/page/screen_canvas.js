// @ts-check
// The PC text screen on a canvas: 25 rows of 9x16 cells at 80 columns (18x16 at 40), the VGA
// font and palette, blinking text and the blinking underline cursor at the VGA rates. A cell is
// drawn again only when it changes or its blink phase does. The cursor blinks for a while after
// each new picture and then stands still, as a desktop's text cursors do (GTK's ten seconds), so a
// screen that waits for a key costs what a still page costs; blinking text blinks while it is on
// the screen. Nothing runs in a tab in the background, nor once the game has ended.

import { PALETTE, SCREEN } from './pc_tables.js';

export const ROWS = SCREEN.rows;
export const MAX_COLUMNS = SCREEN.max_columns;
const GLYPH_WIDTH = 8;
const CELL_WIDTH = 9;      // the VGA's ninth dot column
const CELL_HEIGHT = 16;
const WIDTH = MAX_COLUMNS * CELL_WIDTH;
const HEIGHT = ROWS * CELL_HEIGHT;
// The VGA blinks text every 16 frames and the cursor every 8, at 70 frames a second.
const FRAME_MS = 1000 / 70.086;
const CURSOR_PHASE_MS = 8 * FRAME_MS;
// The default cursor of a 16-line character: scan lines 13 and 14.
const CURSOR_FIRST_LINE = 13;
const CURSOR_LAST_LINE = 14;
const CURSOR_BLINKS_FOR_MS = 10000;

// Line-drawing characters repeat their eighth dot in the ninth column, so boxes join up.
const widensNinthDot = (ch) => ch >= 0xc0 && ch <= 0xdf;

// Canvas pixels are bytes R, G, B, A in memory; on a little-endian machine a Uint32 is ABGR.
const pixelOf = (rgb) => (0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | (rgb >>> 16)) >>> 0;
const PIXELS = PALETTE.map((hex) => pixelOf(parseInt(hex.slice(1), 16)));

export class ScreenCanvas {
  constructor(canvas, font) {
    this.context = canvas.getContext('2d', { alpha: false });
    this.font = font;
    this.image = this.context.createImageData(WIDTH, HEIGHT);
    this.pixels = new Uint32Array(this.image.data.buffer);
    this.cells = new Uint8Array(ROWS * MAX_COLUMNS * 2);
    this.columns = 0;         // nothing drawn yet
    this.cursor = null;       // [column, row], 1-based
    this.blinking = [];       // indexes of the cells that blink
    this.blinkOn = true;
    this.cursorOn = true;
    this.timer = null;
    this.dirty = null;
    this.cursorStillAt = 0;   // when the cursor stops blinking (performance.now())
    this.stopped = true;      // no game on the screen
    document.addEventListener('visibilitychange', () => this.schedule());
  }

  // A new picture; draws the cells that differ from the one shown.
  show(cells, columns, cursorColumn, cursorRow) {
    const everything = columns !== this.columns;
    const oldCursor = this.cursor;
    this.stopped = false;
    this.cursorStillAt = performance.now() + CURSOR_BLINKS_FOR_MS;
    this.columns = columns;
    this.cursor = [cursorColumn, cursorRow];
    this.blinking = [];
    for (let row = 0; row < ROWS; row++) {
      for (let column = 0; column < columns; column++) {
        const i = (row * MAX_COLUMNS + column) * 2;
        const changed = everything || cells[i] !== this.cells[i] || cells[i + 1] !== this.cells[i + 1];
        this.cells[i] = cells[i];
        this.cells[i + 1] = cells[i + 1];
        if (cells[i + 1] & 0x80) this.blinking.push(i / 2);
        if (changed) this.drawCell(column, row);
      }
    }
    if (oldCursor && !everything) this.drawCell(oldCursor[0] - 1, oldCursor[1] - 1);
    this.drawCell(cursorColumn - 1, cursorRow - 1);
    this.flush();
    this.schedule();
  }

  // The phases of the VGA's blink counters now; a cursor that has stopped blinking is shown.
  phases(now) {
    const cursorPhase = Math.floor(now / CURSOR_PHASE_MS);
    const cursorOn = now >= this.cursorStillAt || cursorPhase % 2 === 0;
    return { cursorOn, blinkOn: Math.floor(cursorPhase / 2) % 2 === 0 };
  }

  // The next change of phase, only while something on the screen blinks and the tab is seen.
  schedule() {
    clearTimeout(this.timer);
    this.timer = null;
    if (this.stopped || this.columns === 0 || document.hidden) return;
    const now = performance.now();
    if (this.blinking.length === 0 && now >= this.cursorStillAt) {
      this.tick();  // the cursor's last change: shown, and still from now on
      return;
    }
    const next = (Math.floor(now / CURSOR_PHASE_MS) + 1) * CURSOR_PHASE_MS;
    this.timer = setTimeout(() => this.tick(), next - now + 1);
  }

  tick() {
    const now = performance.now();
    const { cursorOn, blinkOn } = this.phases(now);
    if (blinkOn !== this.blinkOn) {
      this.blinkOn = blinkOn;
      for (const cell of this.blinking) this.drawCell(cell % MAX_COLUMNS, Math.floor(cell / MAX_COLUMNS));
    }
    if (cursorOn !== this.cursorOn) {
      this.cursorOn = cursorOn;
      this.drawCell(this.cursor[0] - 1, this.cursor[1] - 1);
    }
    this.flush();
    if (this.blinking.length > 0 || now < this.cursorStillAt) this.schedule();
  }

  // The game has ended: its last picture stays with the blinking text shown and no cursor, and
  // no timer runs until the next picture.
  stop() {
    clearTimeout(this.timer);
    this.timer = null;
    this.stopped = true;
    this.blinkOn = true;
    this.cursorOn = false;
    for (const cell of this.blinking) this.drawCell(cell % MAX_COLUMNS, Math.floor(cell / MAX_COLUMNS));
    if (this.cursor) this.drawCell(this.cursor[0] - 1, this.cursor[1] - 1);
    this.flush();
  }

  drawCell(column, row) {
    if (column < 0 || column >= this.columns || row < 0 || row >= ROWS) return;
    const i = (row * MAX_COLUMNS + column) * 2;
    const ch = this.cells[i];
    const attribute = this.cells[i + 1];
    const background = PIXELS[(attribute >> 4) & 7];
    const foreground = PIXELS[attribute & 15];
    const showsGlyph = !(attribute & 0x80) || this.blinkOn;
    const hasCursor = this.cursorOn && this.cursor[0] - 1 === column && this.cursor[1] - 1 === row;
    const stretch = MAX_COLUMNS / this.columns;  // 40 columns: every dot twice as wide
    const left = column * CELL_WIDTH * stretch;
    const top = row * CELL_HEIGHT;
    for (let y = 0; y < CELL_HEIGHT; y++) {
      let bits = showsGlyph ? this.font[ch * CELL_HEIGHT + y] : 0;
      if (hasCursor && y >= CURSOR_FIRST_LINE && y <= CURSOR_LAST_LINE) bits = 0xff;
      const ninth = widensNinthDot(ch) || (hasCursor && bits === 0xff) ? bits & 1 : 0;
      let at = (top + y) * WIDTH + left;
      for (let x = 0; x < CELL_WIDTH; x++) {
        const on = x < GLYPH_WIDTH ? (bits >> (GLYPH_WIDTH - 1 - x)) & 1 : ninth;
        const pixel = on ? foreground : background;
        for (let s = 0; s < stretch; s++) this.pixels[at++] = pixel;
      }
    }
    const width = CELL_WIDTH * stretch;
    const d = this.dirty;
    this.dirty = d
      ? { x0: Math.min(d.x0, left), y0: Math.min(d.y0, top), x1: Math.max(d.x1, left + width), y1: Math.max(d.y1, top + CELL_HEIGHT) }
      : { x0: left, y0: top, x1: left + width, y1: top + CELL_HEIGHT };
  }

  flush() {
    const d = this.dirty;
    if (!d) return;
    this.dirty = null;
    this.context.putImageData(this.image, 0, 0, d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0);
  }
}
