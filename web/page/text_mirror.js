// @ts-check
// The text mirror, a live region that screen readers speak: what changed on the screen since it
// last spoke, once the picture has stood a moment (so a wipe or an animation is one announcement,
// not one a picture). A new screen is read whole, without its empty rows; a few rows changed are
// read alone, and a row that only grew (a letter typed into a name) gives only what was added.

const SETTLE_MS = 300;

/**
 * What a screen reader is to say when the screen's rows go from `before` to `after` (each row's
 * text, without its trailing blanks): '' when nothing readable changed.
 * @param {string[]} before
 * @param {string[]} after
 */
export function news(before, after) {
  const shown = after.filter((row) => row.trim() !== '');
  const changed = after.map((row, i) => [before[i] ?? '', row]).filter(([was, row]) => was !== row && row.trim() !== '');
  // Most of what is readable is new: a new screen, read from the top.
  if (changed.length * 2 > shown.length) return changed.length === 0 ? '' : shown.join('\n');
  return changed.map(([was, row]) => (was.trim() !== '' && row.startsWith(was) ? row.slice(was.length).trim() : row))
    .filter((text) => text !== '').join('\n');
}

export class TextMirror {
  /** @param {HTMLElement} element */
  constructor(element) {
    this.element = element;
    /** @type {string[]} the rows as the mirror last spoke them */
    this.spoken = [];
    this.timer = null;
  }

  /** @param {string} readable  the screen's readable rows, one line each */
  show(readable) {
    const rows = readable.split('\n').map((row) => row.trimEnd());
    clearTimeout(this.timer);
    if (rows.join('\n') === this.spoken.join('\n')) return;
    this.timer = setTimeout(() => {
      const text = news(this.spoken, rows);
      this.spoken = rows;
      if (text !== '') this.element.textContent = text;
    }, SETTLE_MS);
  }
}
