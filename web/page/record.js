// @ts-check
// Recorded games on the page: the last game's record kept for download and as a link that plays
// it, and a record to watch, from a file or from the address's fragment (#record=...: the
// record's text, percent-encoded, which no server ever sees, so an installed app plays it
// offline). The game shows a record as it was played; the player's keys are ignored but Ctrl-C.

import { both, download } from './downloads.js';
import { LARGEST_RECORD_BYTES } from './pc_tables.js';

const FRAGMENT = '#record=';
// What the game says of a text longer than any record, without reading it.
const TOO_LARGE = `larger than any record (${LARGEST_RECORD_BYTES} bytes)`;

/** The address that plays `text`: this page's with the record in its fragment. */
export function recordLink(text) {
  return `${location.href.split('#')[0]}${FRAGMENT}${encodeURIComponent(text)}`;
}

/** The record carried by an address's fragment, or null. */
export function recordOfFragment(hash) {
  if (!hash.startsWith(FRAGMENT)) return null;
  try {
    return decodeURIComponent(hash.slice(FRAGMENT.length));
  } catch {
    return '';  // not percent-encoding: refused as no record
  }
}

export class Records {
  /**
   * @param {object} parts
   * @param {(text: string) => string} parts.refusal  why a text cannot be replayed ('' if it can);
   *   it is the text that the next replay shows
   * @param {(text: string) => void} parts.say
   * @param {() => string} parts.state  the page's state: 'ready', 'playing', 'ended'...
   * @param {() => void} parts.play  starts what comes next: the replay waiting, or a game
   * @param {() => void} parts.focusGame
   */
  constructor({ refusal, say, state, play, focusGame }) {
    this.refusal = refusal;
    this.say = say;
    this.state = state;
    this.play = play;
    this.focusGame = focusGame;
    /** @type {string | null} */
    this.waiting = null;  // a record to replay at the next start
    /** @type {string | null} */
    this.last = null;  // the record of the last game played
    const $ = (id) => document.getElementById(id);
    this.saveButton = $('save-record');
    this.link = /** @type {HTMLAnchorElement} */ ($('record-link'));
    const chooser = /** @type {HTMLInputElement} */ ($('watch-file'));
    this.saveButton.addEventListener('click', () => this.save());
    $('watch').addEventListener('click', () => {
      chooser.click();
      focusGame();
    });
    chooser.addEventListener('cancel', focusGame);
    chooser.addEventListener('change', async () => {
      const file = chooser.files[0];
      chooser.value = '';
      focusGame();
      if (file && file.size > LARGEST_RECORD_BYTES) this.refused(file.name, TOO_LARGE);
      else if (file) this.watch(await file.text(), file.name);
    });
    window.addEventListener('hashchange', () => this.watchFragment());
  }

  /** The record of a game that has just ended. */
  kept(text) {
    this.last = text;
    this.saveButton.hidden = false;
    this.link.href = recordLink(text);
    this.link.hidden = false;
  }

  /** A record in the address's fragment waits for the start (or plays, when a game has ended). */
  watchFragment() {
    const text = recordOfFragment(location.hash);
    if (text !== null) this.watch(text, 'linkin peli');
  }

  /** The record of `text` replays at once where no game runs, else when this one has ended. */
  watch(text, name) {
    // A record is ASCII: a longer text is too many bytes whatever it holds.
    const why = text.length > LARGEST_RECORD_BYTES ? TOO_LARGE : this.refusal(text);
    if (why) {
      this.refused(name, why);
      return;
    }
    this.waiting = text;
    if (this.state() === 'ended') this.play();
    else if (this.state() === 'playing') this.say(both(`Uusi peli näyttää: ${name}.`, `The next game shows ${name}.`));
    else this.say(both(`Aloita, niin näet: ${name}.`, `Start, and you see ${name}.`));
  }

  /** Says why `name` cannot be watched; a record that waits still waits. */
  refused(name, why) {
    this.say(both(`Peliä ${name} ei voi katsoa: ${why}.`, `The game ${name} cannot be watched: ${why}.`));
    if (this.waiting !== null) this.refusal(this.waiting);  // the one that waits is the one shown
  }

  /** Whether a record waits to be replayed now; it is taken. */
  take() {
    const waits = this.waiting !== null;
    this.waiting = null;
    return waits;
  }

  save() {
    this.focusGame();
    if (!this.last) return;
    const stamp = new Date().toISOString().slice(0, 19).replace(/[T:]/g, '-');
    this.say(download(this.last, `pallerokamu-${stamp}.record`, 'text/plain'));
  }
}
