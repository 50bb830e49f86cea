// @ts-check
// The site's list: where the page's own origin (or the ?list= setting, for a portal that serves
// the page from elsewhere) answers with a list server, a game's entry goes to that list as its
// record, the end screen shows the head of the site's list, and the "Lista" view shows the site's
// heaviest creatures, each a link that plays its record. The player's own list stays in the browser
// as before. A record that cannot go now (offline, the server busy) waits in the browser and goes
// later; the page says so.
import { recordLink } from './record.js';

const WAITING = 'pallerokamu-site-list-waiting';
const SHOWN_IN_VIEW = 20;

// Where the list server answers: the setting, else /list/ on the page's own origin.
function listBase() {
  const setting = new URLSearchParams(location.search).get('list');
  try {
    return new URL(setting || '/list/', location.href);
  } catch {
    return null;
  }
}

// The waiting records, kept where the browser lets the page keep them (else for this visit).
class WaitingRecords {
  constructor() {
    /** @type {string[]} */
    this.inTab = [];
  }

  all() {
    try {
      return JSON.parse(localStorage.getItem(WAITING) || '[]');
    } catch {
      return this.inTab;
    }
  }

  /** @param {string[]} records */
  keep(records) {
    this.inTab = records;
    try {
      localStorage.setItem(WAITING, JSON.stringify(records));
    } catch {
      // No storage: the tab keeps them.
    }
  }
}

function sameBytes(a, b) {
  return a.length === b.length && a.every((byte, i) => byte === b[i]);
}

export class SiteList {
  /**
   * @param {object} parts
   * @param {(text: string) => void} parts.say
   * @param {() => void} parts.focusGame
   */
  constructor({ say, focusGame }) {
    this.say = say;
    this.focusGame = focusGame;
    this.base = listBase();
    this.told = new URLSearchParams(location.search).has('list');
    /** @type {Uint8Array | null} the site's enkka.dat as last read; null: no site list */
    this.bytes = null;
    /** @type {Uint8Array | null} the player's list just before the game appended to it */
    this.before = null;
    /** @type {Uint8Array | null} the player's own list while the game's file shows the site's */
    this.own = null;
    this.entryMade = false;
    this.waiting = new WaitingRecords();
    this.source = document.createElement('p');
    this.source.id = 'list-source';
    this.source.className = 'note';
    document.getElementById('status')?.after(this.source);
    this.button = Object.assign(document.createElement('button'), { id: 'site-list', textContent: 'Lista', hidden: true });
    this.button.addEventListener('click', () => this.toggleView());
    document.getElementById('controls')?.append(this.button);
    this.view = Object.assign(document.createElement('section'), { id: 'site-list-view', hidden: true });
    this.source.after(this.view);
    window.addEventListener('online', () => this.sendWaiting());
  }

  url(name) { return new URL(name, this.base ?? location.href); }

  /** Whether the site has a list; its bytes are read again. */
  async probe() {
    if (!this.base) return false;
    try {
      const response = await fetch(this.url('enkka.dat'), { cache: 'no-store' });
      if (!response.ok) throw new Error(String(response.status));
      this.bytes = new Uint8Array(await response.arrayBuffer());
    } catch {
      // Offline, or a server without a list: the last bytes read stay, if any.
    }
    // Said where the site has a list or the page was told of one (?list=): on a host without
    // either, the browser's own list is the only one there is, and nothing needs saying.
    this.source.textContent = this.bytes
      ? 'Loppuruutu näyttää sivuston yhteisen listan; oma listasi on tallessa tässä selaimessa. ' +
        "(The end screen shows the site's list; your own list is kept in this browser.)"
      : 'Loppuruutu näyttää tämän selaimen oman listan. (The end screen shows this browser\'s own list.)';
    this.source.hidden = !this.bytes && !this.told;
    this.button.hidden = !this.bytes;
    return this.bytes !== null;
  }

  /** As a game begins: the game's file holds the site's list, so that its end shows it. */
  showIn(fs, path) {
    this.entryMade = false;
    this.before = null;
    this.own = null;
    if (!this.bytes) return;
    this.own = fs.readFile(path);
    fs.writeFile(path, this.bytes);
  }

  /** The player's list as the game's append begins: the page has put its latest stored copy in the
   *  game's file, or, where it stores nothing, the game's file still shows the site's list and the
   *  player's own goes back in. */
  appendOpened(fs, path) {
    const now = fs.readFile(path);
    if (this.own && this.bytes && sameBytes(now, this.bytes)) fs.writeFile(path, this.own);
    this.before = fs.readFile(path);
  }

  /** As the game ends: the game's file is the player's own list again. */
  restore(fs, path) {
    if (this.own) fs.writeFile(path, this.own);
    this.own = null;
  }

  /** The player's list has its entry: the game's file becomes the site's list and that entry. */
  async appendClosed(fs, path) {
    const after = fs.readFile(path);
    const before = this.before ?? new Uint8Array();
    const entry = after.subarray(before.length);
    this.entryMade = entry.length > 0;
    if (this.own) this.own = after;
    if (!(await this.probe()) || !this.bytes) return;
    const shown = new Uint8Array(this.bytes.length + entry.length);
    shown.set(this.bytes);
    shown.set(entry, this.bytes.length);
    fs.writeFile(path, shown);
  }

  /** The record of a game that has ended: sent when the game made an entry. */
  async kept(text) {
    if (!this.entryMade || !this.bytes) return;
    this.waiting.keep([...this.waiting.all(), text]);
    await this.sendWaiting();
  }

  /** Each waiting record, in order; those that cannot go now wait on. */
  async sendWaiting() {
    const records = this.waiting.all();
    if (!records.length || !this.base) return;
    const left = [];
    let sent = 0;
    for (const text of records) {
      const answer = await this.post(text);
      if (answer === 'later') left.push(text);
      else if (answer === 'kept') sent++;
    }
    this.waiting.keep(left);
    if (left.length) {
      this.say(`Merkintä odottaa: se lähetetään sivuston listalle myöhemmin. (The entry waits: it goes to the site's list later.)`);
    } else if (sent) {
      this.say('Merkintä on sivuston listalla. (The entry is on the site\'s list.)');
      await this.probe();
      if (!this.view.hidden) await this.fillView();
    }
  }

  // 'kept', 'refused' (said, and dropped: it would be refused again) or 'later'.
  async post(text) {
    try {
      const response = await fetch(this.url('records'), {
        method: 'POST', body: text, headers: { 'Content-Type': 'text/plain' },
      });
      if (response.ok) return 'kept';
      if (response.status === 429 || response.status >= 500) return 'later';
      const answer = await response.json().catch(() => ({ message: String(response.status) }));
      this.say(`Sivuston lista ei ottanut merkintää: ${answer.message}. (The site's list refused the entry.)`);
      return 'refused';
    } catch {
      return 'later';
    }
  }

  async toggleView() {
    this.focusGame();
    this.view.hidden = !this.view.hidden;
    if (!this.view.hidden) await this.fillView();
  }

  // The site's heaviest creatures, each a link that plays its game.
  async fillView() {
    let entries = [];
    try {
      const response = await fetch(this.url('entries.json'), { cache: 'no-store' });
      entries = (await response.json()).entries;
    } catch {
      this.view.textContent = 'Sivuston listaa ei saatu. (The site\'s list could not be read.)';
      return;
    }
    const heaviest = [...entries].sort((a, b) => b.weight - a.weight || a.position - b.position).slice(0, SHOWN_IN_VIEW);
    const heading = Object.assign(document.createElement('h2'), { textContent: 'Sivuston painavimmat (The site\'s heaviest)' });
    const list = document.createElement('ol');
    for (const entry of heaviest) {
      const link = Object.assign(document.createElement('a'), {
        href: recordLink(entry.record), textContent: `${entry.name} ${entry.weight} kg`,
      });
      const item = document.createElement('li');
      item.append(link);
      list.append(item);
    }
    this.view.replaceChildren(heading, list);
  }
}
