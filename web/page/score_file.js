// @ts-check
// The player's high-score file "enkka.dat" in the browser's own storage (IndexedDB), seeded from
// the game's shipped file on the first visit. An append runs under a Web Lock that every tab of
// the page shares: it starts from the latest stored copy and writes the file through as soon as
// it closes, so two tabs that end together both keep their entries and a closed tab loses nothing.
// When the player clears the site's data, the browser closes the store under the page: it is
// opened again, and the page's own copy (every entry it knew) is written into it at the next save.
// Where the browser gives the page no storage at all (a sandboxed frame without its own origin, a
// policy), the list is kept in the tab for this visit only, and the page says so; where it gives
// no locks, the appends go on without one. Why a store failed is kept in the game's words, in
// Finnish and English; the browser's own goes to the console, for a report.

import { STATUS } from './pc_tables.js';

const DATABASE = 'pallerokamu';
const STORE = 'files';
const NAME = 'enkka.dat';
const LOCK = 'pallerokamu-enkka.dat';
// The runtime error of a write that did not complete.
const DISK_WRITE_ERROR = STATUS.disk_write_error;
const CHANGED = 'enkka.dat changed';
const CLEARED = 'Selaimen tallennustila tyhjennettiin kesken pelin: pistelista tallennetaan uudelleen tämän sivun kopiosta. ' +
  "(The browser's storage was cleared during the game: the list is stored again from this page's copy.)";
/** @type {Record<string, [string, string]>} why the browser refused to store: Finnish, English */
const REASONS = {
  full: ['selaimen tallennustila on täynnä', "the browser's storage is full"],
  none: ['selain ei tarjoa tallennustilaa', 'the browser offers no storage'],
  refused: ['selain ei salli tallennusta tällä sivulla', 'the browser does not allow storage on this page'],
};

function request(r) {
  return new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

// Reading window.indexedDB or opening a database throws where the page may not store.
async function openDatabase() {
  if (!window.indexedDB) throw Object.assign(new Error('no window.indexedDB'), { name: 'NoStorage' });
  const r = indexedDB.open(DATABASE, 1);
  r.onupgradeneeded = () => r.result.createObjectStore(STORE);
  return request(r);
}

/** @returns {[string, string]} */
function reasonOf(error) {
  if (error && error.name === 'QuotaExceededError') return REASONS.full;
  if (error && error.name === 'NoStorage') return REASONS.none;
  return REASONS.refused;
}

// Whether the page may hold Web Locks (a sandbox without its own origin refuses every request; a
// frame of another site may be refused a query and still be given locks, so a lock is asked for).
async function locksAllowed() {
  try {
    return Boolean(navigator.locks) && await navigator.locks.request(`${LOCK} probe`, { ifAvailable: true }, () => true);
  } catch {
    return false;
  }
}

function channelOrNone() {
  try {
    return 'BroadcastChannel' in window ? new BroadcastChannel(DATABASE) : null;
  } catch {
    return null;
  }
}

export class ScoreFile {
  // fs: the game's in-memory file system; folder: where the game opens its files; seed: the
  // shipped file's bytes (a promise), stored on the first visit.
  constructor(fs, folder, seed) {
    this.fs = fs;
    this.path = `${folder}/${NAME}`;
    this.seed = seed;
    this.database = null;
    this.visitOnly = false;    // no storage: the list lives in the tab
    this.locking = false;      // the Web Locks that every tab of the page shares
    /** @type {[string, string] | null} why the file cannot be stored (Finnish, English), for the page */
    this.failure = null;
    this.cause = null;         // the browser's refusal behind it
    /** @type {'stored' | 'visit' | 'failed' | null} what became of the last append, for the page */
    this.saved = null;
    this.notice = null;        // what happened to the store meanwhile, for the page to say
    /** @type {(notice: string) => void} told of each notice as it happens */
    this.onNotice = () => {};
    this.release = null;       // lets go of the Web Lock
    this.channel = channelOrNone();
    if (this.channel) this.channel.onmessage = (m) => m.data === CHANGED && this.refresh();
  }

  // The stored copy into the game's folder; on the first visit the shipped file is stored first.
  async load() {
    this.locking = await locksAllowed();
    try {
      this.database = await this.open();
    } catch (error) {
      this.fail(error);
      this.visitOnly = true;
    }
    let bytes = await this.stored().catch(() => null);
    if (!bytes) {
      bytes = await this.seed;
      await this.withLock(async () => {
        const already = await this.stored().catch(() => null);
        if (already) bytes = already;  // another tab seeded it meanwhile
        else await this.store(bytes).catch((error) => this.fail(error));
      });
    }
    this.fs.writeFile(this.path, bytes);
  }

  fail(error) {
    this.cause = error;
    this.failure = reasonOf(error);
    console.warn('enkka.dat cannot be stored in this browser:', error);
  }

  // The connection, which the page drops when the browser closes it (the site's data cleared).
  async open() {
    const database = await openDatabase();
    database.onclose = () => this.closed(database);
    database.onversionchange = () => { database.close(); this.closed(database); };
    return database;
  }

  closed(database) {
    if (this.database !== database) return;
    this.database = null;
    this.notice = CLEARED;
    this.onNotice(CLEARED);
  }

  // Runs `work` with the open connection, opening it again when the browser has closed it; a
  // connection closed in the middle of the work is opened once more and the work done again.
  async withDatabase(work) {
    if (this.failure && !this.database) throw this.cause;
    for (let attempt = 0; ; attempt++) {
      if (!this.database) this.database = await this.open();
      const database = this.database;
      try {
        return await work(database);
      } catch (error) {
        const closedMeanwhile = error.name === 'InvalidStateError' || this.database !== database;
        if (attempt > 0 || !closedMeanwhile) throw error;
        this.closed(database);
      }
    }
  }

  async stored() {
    const value = await this.withDatabase((database) => request(database.transaction(STORE).objectStore(STORE).get(NAME)));
    return value ? new Uint8Array(value) : null;
  }

  store(bytes) {
    return this.withDatabase((database) => new Promise((resolve, reject) => {
      const t = database.transaction(STORE, 'readwrite', { durability: 'strict' });
      t.objectStore(STORE).put(bytes, NAME);
      t.oncomplete = () => resolve();
      t.onerror = () => reject(t.error);
      t.onabort = () => reject(t.error || new Error('tallennus keskeytyi'));
    }));
  }

  // What happened to the store since the page last said, once.
  takeNotice() {
    const notice = this.notice;
    this.notice = null;
    return notice;
  }

  // What became of the game's append since the page last said, once.
  takeSaved() {
    const saved = this.saved;
    this.saved = null;
    return saved;
  }

  // Another tab has stored the file: the game's copy follows.
  async refresh() {
    const bytes = await this.stored().catch(() => null);
    if (bytes && !this.release) this.fs.writeFile(this.path, bytes);
  }

  // Runs `work` holding the lock that every tab of the page shares.
  async withLock(work) {
    if (!this.locking) return work();
    return navigator.locks.request(LOCK, work);
  }

  // Before the game appends: the lock, then the latest stored copy. 0: go on.
  async appendOpening() {
    if (this.visitOnly) return 0;
    if (this.locking) {
      await new Promise((held) => {
        navigator.locks.request(LOCK, () => new Promise((release) => {
          this.release = release;
          held();
        }));
      });
    }
    const bytes = await this.stored().catch(() => null);
    if (bytes) this.fs.writeFile(this.path, bytes);
    return 0;
  }

  // After the append has closed: the file written through, the lock let go. 0, or the runtime
  // error of a write that did not complete, with the reason kept for the page.
  async appendClosed() {
    if (this.visitOnly) {
      this.saved = 'visit';  // kept in the tab, as the page has said
      return 0;
    }
    let code = 0;
    try {
      await this.store(this.fs.readFile(this.path));
      if (this.channel) this.channel.postMessage(CHANGED);
      this.saved = 'stored';
    } catch (error) {
      this.fail(error);
      this.saved = 'failed';
      code = DISK_WRITE_ERROR;
    }
    this.letGo();
    return code;
  }

  letGo() {
    const release = this.release;
    this.release = null;
    if (release) release();
  }

  // The file as the game has it now, byte for byte, to download.
  async bytes() {
    return (await this.stored().catch(() => null)) || this.fs.readFile(this.path);
  }

  // A file of the player's own takes the place of the stored one.
  async replace(bytes) {
    await this.withLock(async () => {
      if (!this.visitOnly) await this.store(bytes).catch((error) => { this.fail(error); throw error; });
      this.fs.writeFile(this.path, bytes);
    });
    if (this.channel) this.channel.postMessage(CHANGED);
  }
}
