// @ts-check
// The PC text screen on a canvas: 25 rows of 9x16 cells at 80 columns (18x16 at 40), the VGA
// font and palette, blinking text and the blinking underline cursor at the VGA rates. A cell is
// drawn again only when it changes or its blink phase does; a timer runs only while blinking text
// is on the screen, never in a tab in the background, nor once the game has ended. The cursor is
// an element over the canvas that the browser blinks (page.css), for ever as the PC does, so a
// screen that waits for a key runs nothing of the page's.

import { BLINK, PALETTE, SCREEN } from './pc_tables.js';

export const ROWS = SCREEN.rows;
export const MAX_COLUMNS = SCREEN.max_columns;
const GLYPH_WIDTH = 8;
const CELL_WIDTH = 9;      // the VGA's ninth dot column
const CELL_HEIGHT = 16;
const WIDTH = MAX_COLUMNS * CELL_WIDTH;
const HEIGHT = ROWS * CELL_HEIGHT;
// The VGA's blink, in its frames: the game's own numbers.
const FRAME_MS = 1000 / BLINK.frame_hz;
const CURSOR_PHASE_MS = BLINK.cursor_frames * FRAME_MS;
const TEXT_PHASE_MS = BLINK.text_frames * FRAME_MS;
// The default cursor of a 16-line character: scan lines 13 and 14.
const CURSOR_FIRST_LINE = 13;
const CURSOR_LAST_LINE = 14;

// Line-drawing characters repeat their eighth dot in the ninth column, so boxes join up.
const widensNinthDot = (ch) => ch >= 0xc0 && ch <= 0xdf;

// Canvas pixels are bytes R, G, B, A in memory; on a little-endian machine a Uint32 is ABGR.
const pixelOf = (rgb) => (0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | (rgb >>> 16)) >>> 0;
const PIXELS = PALETTE.map((hex) => pixelOf(parseInt(hex.slice(1), 16)));

export class ScreenCanvas {
  constructor(canvas, cursorElement, font) {
    this.context = canvas.getContext('2d', { alpha: false });
    this.font = font;
    this.image = this.context.createImageData(WIDTH, HEIGHT);
    this.pixels = new Uint32Array(this.image.data.buffer);
    this.cells = new Uint8Array(ROWS * MAX_COLUMNS * 2);
    this.columns = 0;         // nothing drawn yet
    this.cursor = null;       // [column, row], 1-based
    this.blinking = [];       // indexes of the cells that blink
    this.blinkOn = true;
    this.timer = null;
    this.dirty = null;
    this.stopped = true;      // no game on the screen
    this.cursorElement = cursorElement;
    this.cursorElement.style.animationDuration = `${2 * CURSOR_PHASE_MS}ms`;
    this.cursorPlace = '';    // where the cursor element stands, and in which colour
    this.canvasPixels = { width: WIDTH, height: HEIGHT, ratio: 1 };  // the canvas's size on the screen
    document.addEventListener('visibilitychange', () => this.schedule());
    // The cursor follows the canvas's size, which game.js keeps on whole device pixels (and
    // changes with the zoom).
    new ResizeObserver(([entry]) => {
      const ratio = window.devicePixelRatio || 1;
      const { width, height } = entry.contentRect;
      this.canvasPixels = { width: Math.round(width * ratio), height: Math.round(height * ratio), ratio };
      this.placeCursor();
    }).observe(canvas);
  }

  // A new picture; draws the cells that differ from the one shown.
  show(cells, columns, cursorColumn, cursorRow) {
    const everything = columns !== this.columns;
    this.stopped = false;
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
    this.flush();
    this.placeCursor();
    this.schedule();
  }

  // The next change of the text's blink, only while text on the screen blinks and the tab is seen.
  schedule() {
    clearTimeout(this.timer);
    this.timer = null;
    if (this.stopped || this.blinking.length === 0 || document.hidden) return;
    const now = performance.now();
    const next = (Math.floor(now / TEXT_PHASE_MS) + 1) * TEXT_PHASE_MS;
    this.timer = setTimeout(() => this.tick(), next - now + 1);
  }

  tick() {
    const blinkOn = Math.floor(performance.now() / TEXT_PHASE_MS) % 2 === 0;
    if (blinkOn !== this.blinkOn) {
      this.blinkOn = blinkOn;
      for (const cell of this.blinking) this.drawCell(cell % MAX_COLUMNS, Math.floor(cell / MAX_COLUMNS));
    }
    this.flush();
    this.schedule();
  }

  // The game has ended: its last picture stays with the blinking text shown and no cursor, and
  // nothing runs until the next picture.
  stop() {
    clearTimeout(this.timer);
    this.timer = null;
    this.stopped = true;
    this.blinkOn = true;
    for (const cell of this.blinking) this.drawCell(cell % MAX_COLUMNS, Math.floor(cell / MAX_COLUMNS));
    this.flush();
    this.placeCursor();
  }

  // The cursor element on scan lines 13 and 14 of its cell, the whole cell wide (the ninth dot
  // too), in the cell's foreground colour. Each edge stands on the first device pixel whose centre
  // falls in the canvas's dot there, as the canvas's scaling without smoothing draws that dot, so
  // it covers exactly the pixels of the dots that the PC lights.
  placeCursor() {
    const element = this.cursorElement;
    const [column, row] = this.cursor ?? [0, 0];
    if (this.stopped || column < 1 || column > this.columns || row < 1 || row > ROWS) {
      element.hidden = true;
      this.cursorPlace = '';
      return;
    }
    const stretch = MAX_COLUMNS / this.columns;
    const { width, height, ratio } = this.canvasPixels;
    const across = (x) => Math.ceil((x * width) / WIDTH - 0.5) / ratio;
    const down = (y) => Math.ceil((y * height) / HEIGHT - 0.5) / ratio;
    const x0 = (column - 1) * CELL_WIDTH * stretch;
    const y0 = (row - 1) * CELL_HEIGHT + CURSOR_FIRST_LINE;
    const left = across(x0);
    const top = down(y0);
    const place = {
      left: `${left}px`, top: `${top}px`,
      width: `${across(x0 + CELL_WIDTH * stretch) - left}px`,
      height: `${down(y0 + CURSOR_LAST_LINE - CURSOR_FIRST_LINE + 1) - top}px`,
      background: PALETTE[this.cells[((row - 1) * MAX_COLUMNS + column - 1) * 2 + 1] & 15],
    };
    const key = JSON.stringify(place);
    if (key === this.cursorPlace) return;
    this.cursorPlace = key;
    Object.assign(element.style, place);
    if (element.hidden) {
      element.hidden = false;
      // Its blink keeps the VGA's phase, which blinking text shares: lit in the first half.
      for (const animation of element.getAnimations?.() ?? []) animation.startTime = 0;
    }
  }

  drawCell(column, row) {
    if (column < 0 || column >= this.columns || row < 0 || row >= ROWS) return;
    const i = (row * MAX_COLUMNS + column) * 2;
    const ch = this.cells[i];
    const attribute = this.cells[i + 1];
    const background = PIXELS[(attribute >> 4) & 7];
    const foreground = PIXELS[attribute & 15];
    const showsGlyph = !(attribute & 0x80) || this.blinkOn;
    const stretch = MAX_COLUMNS / this.columns;  // 40 columns: every dot twice as wide
    const left = column * CELL_WIDTH * stretch;
    const top = row * CELL_HEIGHT;
    for (let y = 0; y < CELL_HEIGHT; y++) {
      const bits = showsGlyph ? this.font[ch * CELL_HEIGHT + y] : 0;
      const ninth = widensNinthDot(ch) ? bits & 1 : 0;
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
