// @ts-check
// The page: loads the game and its font, shows the start screen, and hands the game its screen,
// keys, speaker, clock and high-score file. A game that ends keeps its last picture, and the page
// offers a new one. Framed on a game portal's page, it waits for the player's click before it
// takes the keys.
import { both, download } from './downloads.js';
import { Keyboard } from './keys.js';
import { Losses } from './losses.js';
import { keepOffline } from './offline.js';
import { Fold, buildFullscreen } from './page_controls.js';
import { Records } from './record.js';
import { FILE_FOLDER, STATUS } from './pc_tables.js';
import { ScoreFile } from './score_file.js';
import { ScreenCanvas } from './screen_canvas.js';
import { SiteList } from './site_list.js';
import { fitScreen } from './screen_fit.js';
import { createGame, fetchBytes, fetchPacked } from './site_files.js';
import { Speaker } from './speaker.js';
import { TextMirror } from './text_mirror.js';

const START_TEXT = 'Paina mitä tahansa näppäintä aloittaaksesi';
// In a frame that does not have the keys, a key goes to the page around it: only a click starts.
const CLICK_TEXT = 'Napsauta aloittaaksesi';
// A start before the game has come, on a slow line: the game begins when it comes.
const LOADING_TEXT = 'Ladataan…';

// Settings for tests and demonstrations: ?speed=N runs the page's clock N times faster (pauses
// and tones alike), ?time=HH:MM:SS.hh holds the time of day that seeds the random numbers.
const settings = new URLSearchParams(location.search);
const speed = Math.min(Math.max(Number(settings.get('speed')) || 1, 0.01), 1000);
const heldTime = (settings.get('time') || '').match(/^(\d{1,2}):(\d{2}):(\d{2})\.(\d{2})$/);
const pageNow = () => performance.now() * speed;

function timeOfDay() {
  if (heldTime) return heldTime.slice(1).map(Number);
  const d = new Date();
  return [d.getHours(), d.getMinutes(), d.getSeconds(), Math.floor(d.getMilliseconds() / 10)];
}

// Inside another page's frame (a portal's): reading the top window of another origin may throw.
const framed = (() => {
  try {
    return window.top !== window;
  } catch {
    return true;
  }
})();

// A frame in another origin's page: the browser keeps the page's storage apart for each site
// that frames it, so each portal has a list of its own.
const framedByAnotherOrigin = framed && (() => {
  try {
    return window.top.location.origin !== location.origin;
  } catch {
    return true;
  }
})();

const $ = (id) => document.getElementById(id);
const canvas = $('screen');
const startScreen = $('start');
const status = $('status');

const state = () => document.body.dataset.state;
function setState(value) { document.body.dataset.state = value; }
function say(text) { status.textContent = text; }
// A key meant for one of the page's own controls, not for the game.
function ownControl(event) {
  const target = /** @type {Element} */ (event.target);
  return Boolean(target.closest && target.closest('button, input'));
}
// After a button, a dialog or a cancelled dialog the keys go to the game again.
const focusGame = () => canvas.focus({ preventScroll: true });

// Why the game ended, and what became of the list's entry, in the page's words.
function endText(statusCode, internalError, parting, scoreFile) {
  const said = [scoreFile.takeNotice()];
  if (internalError) said.push(`Ohjelmavirhe: ${internalError}. Peli päättyi.`);
  else if (parting) said.push(both(`Tallenne ja peli eroavat, katselu päättyi: ${parting}.`, `The replay stopped: ${parting}.`));
  else if (statusCode === 0) said.push('Peli päättyi.');
  else if (statusCode === STATUS.ctrl_break) said.push('Peli keskeytettiin (Ctrl-C).');
  else said.push(`Peli päättyi virheeseen ${statusCode}.`);
  const saved = scoreFile.takeSaved();
  if (saved === 'stored') said.push(both('Nimi tallennettiin pistelistaan.', 'The name was saved in the high-score list.'));
  if (saved === 'visit') {
    said.push(both('Nimi on pistelistassa tämän käynnin ajan.', 'The name is in the high-score list for this visit.'));
  }
  if (saved === 'failed') {
    const [fi, en] = scoreFile.failure;
    said.push(both(`Pistelistaa ei voitu tallentaa: ${fi}.`, `The high-score list could not be saved: ${en}.`));
  }
  return said.filter(Boolean).join(' ');
}

// A game that failed inside the WebAssembly: said in Finnish and in English, for a report, and
// the page is to be loaded again.
function failed(error) {
  const what = (error && error.message) || String(error);
  say(`Peli kaatui ohjelmavirheeseen: ${what}. Lataa sivu uudelleen. ` +
      `(The game failed: ${what}. Reload the page.)`);
  document.body.dataset.exitStatus = String(STATUS.internal_error);
  setState('failed');
}

/**
 * Module.page: the calls of the game's backends (web/page_bridge.cpp), each one EM_JS body's
 * other end. Times are the page's clock in milliseconds; key codes are the PC's.
 * @typedef {object} PageBridge
 * @property {(cells: Uint8Array, columns: number, cursorColumn: number, cursorRow: number,
 *             rows: string, readable: string) => void} present  25 rows of 80 (character,
 *           attribute) pairs, the rows as text, and the rows with only what a player reads
 * @property {() => void} bell
 * @property {(capacity: number) => Uint8Array} takeKeys  up to `capacity` typed codes, taken
 * @property {() => boolean} takeBreak  whether Ctrl-Break was pressed since the last call
 * @property {() => boolean} hasInput
 * @property {(ms: number) => Promise<void>} waitForInput  until input or `ms` (never, if < 0)
 * @property {() => number} now
 * @property {() => number[]} timeOfDay  hour, minute, second, hundredths
 * @property {(hz: number, atMs: number) => void} tone  0 Hz is silence
 * @property {() => Promise<number>} appendOpening  0, or a runtime error code
 * @property {() => Promise<number>} appendClosed  0, or a runtime error code
 * @property {(status: number, internalError: string | null, parting: string | null) => void} gameEnded
 *   `parting`: where a replay parted from its record
 * @property {(text: string) => void} recordKept  the record of the game just played
 */

// The calls of the game's backends into `page`, answered by the page's parts.
/** @param {Partial<PageBridge>} page */
function bridge(page, { screen, speaker, keyboard, scoreFile, records, siteList, fs, ended }) {
  const mirror = new TextMirror($('screen-text'));
  const look = { page, rows: '' };  // for a look from the browser's console, and the tests
  Object.assign(page, {
    present(cells, columns, cursorColumn, cursorRow, rows, readable) {
      screen.show(cells, columns, cursorColumn, cursorRow);
      look.rows = rows;
      mirror.show(readable);
    },
    bell: () => speaker.bell(),
    takeKeys: (capacity) => keyboard.take(capacity),
    takeBreak: () => keyboard.takeBreak(),
    hasInput: () => keyboard.hasInput(),
    waitForInput: (ms) => keyboard.waitForInput(ms < 0 ? -1 : ms / speed),
    now: pageNow,
    timeOfDay,
    tone: (hz, atMs) => speaker.tone(hz, atMs),
    async appendOpening() {
      const code = await scoreFile.appendOpening();
      siteList.appendOpened(fs, scoreFile.path);
      return code;
    },
    async appendClosed() {
      const code = await scoreFile.appendClosed();
      await siteList.appendClosed(fs, scoreFile.path);
      return code;
    },
    recordKept(text) {
      records.kept(text);
      siteList.kept(text);
    },
    gameEnded(statusCode, internalError, parting) {
      scoreFile.letGo();
      siteList.restore(fs, scoreFile.path);
      speaker.tone(0, pageNow());
      screen.stop();
      ended(statusCode, internalError, parting);
    },
  });
  /** @type {any} */ (window).pallerokamu = look;
}

// A touch screen gets the keys that the game needs beside or under the screen: letters in lower
// case, and the shift for one capital.
function buildKeypad(keyboard, keyOfCharacter, startByTap) {
  const keypad = $('keypad');
  const shift = $('shift');
  for (const row of keypad.querySelectorAll('[data-letters]')) {
    if (!(row instanceof HTMLElement)) continue;
    row.prepend(...[...row.dataset.letters].map((letter) => {
      const button = document.createElement('button');
      button.dataset.letter = letter;
      return button;
    }));
  }
  const letters = /** @type {HTMLButtonElement[]} */ ([...keypad.querySelectorAll('[data-letter]')]);
  const setShift = (on) => {
    shift.setAttribute('aria-pressed', String(on));
    for (const button of letters) {
      const letter = on ? button.dataset.letter : button.dataset.letter.toLowerCase();
      button.textContent = letter;
      button.dataset.key = String(keyOfCharacter(letter.codePointAt(0)));
    }
  };
  setShift(false);
  keypad.addEventListener('pointerdown', (event) => {
    const button = /** @type {Element} */ (event.target).closest('button');
    if (!button) return;
    event.preventDefault();  // the focus stays with the game
    if (state() === 'ready') return startByTap(event);
    if (state() !== 'playing') return;
    if (button === shift) return setShift(shift.getAttribute('aria-pressed') !== 'true');
    keyboard.type([Number(button.dataset.key)]);
    if (button.dataset.letter) setShift(false);
  });
  const showKeypad = () => { keypad.hidden = false; };
  if (matchMedia('(pointer: coarse)').matches) showKeypad();
  window.addEventListener('touchstart', showKeypad, { once: true, passive: true });
}

// The page's own buttons: each gives the keys back to the game when it is done.
function buildControls(speaker, scoreFile, play) {
  $('mute').addEventListener('click', () => {
    const muted = $('mute').getAttribute('aria-pressed') !== 'true';
    $('mute').setAttribute('aria-pressed', String(muted));
    $('mute').textContent = muted ? 'Ääni päälle' : 'Mykistä';
    speaker.setMuted(muted);
    focusGame();
  });
  $('new-game').addEventListener('click', play);
  $('download').addEventListener('click', async () => {
    focusGame();
    say(download(await scoreFile.bytes(), 'enkka.dat', 'application/octet-stream'));
  });
  const chooser = /** @type {HTMLInputElement} */ ($('upload-file'));
  $('upload').addEventListener('click', () => {
    chooser.click();
    focusGame();  // where the focus comes back to when the dialog closes, chosen or cancelled
  });
  chooser.addEventListener('cancel', focusGame);
  chooser.addEventListener('change', async () => {
    const file = chooser.files[0];
    focusGame();
    if (!file) return;
    chooser.value = '';
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      console.warn(`${file.name} could not be read:`, error);
      say(both(`Tiedostoa ${file.name} ei voitu lukea.`, `The file ${file.name} could not be read.`));
      return;
    }
    try {
      await scoreFile.replace(bytes);
      say(scoreFile.visitOnly
        ? both(`Pistelista ${file.name} tuotu tämän käynnin ajaksi.`, `The high-score list ${file.name} was loaded for this visit.`)
        : both(`Pistelista ${file.name} tuotu ja tallennettu.`, `The high-score list ${file.name} was loaded and stored.`));
    } catch {
      const [fi, en] = scoreFile.failure;
      say(both(`Pistelistaa ${file.name} ei voitu tallentaa: ${fi}.`, `The high-score list ${file.name} could not be stored: ${en}.`));
    }
  });
}

// The screen keeps its size to the room it has, as the window turns or changes.
function keepScreenFitted() {
  const monitor = $('monitor');
  const frame = $('frame');
  const fit = () => {
    const room = monitor.getBoundingClientRect();
    const size = fitScreen(room, window.devicePixelRatio || 1);
    Object.assign(frame.style, {
      left: `${size.left}px`, top: `${size.top}px`, width: `${size.width}px`, height: `${size.height}px`,
    });
    frame.dataset.scale = size.scale;
  };
  // The room moves without changing its size where the stage around it does (a keypad that
  // appears, a status line that wraps): its corner must stay on a device pixel.
  const observer = new ResizeObserver(fit);
  for (const element of [monitor, $('stage'), $('keypad')]) observer.observe(element);
  // A change of zoom or of screen changes the device pixel ratio and nothing else.
  const watchRatio = () => {
    matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', () => {
      fit();
      watchRatio();
    }, { once: true });
  };
  watchRatio();
  fit();
}

// The start screen's prompt says what the next key or click does: framed, a key reaches the game
// only once the frame has the focus.
function keepPromptTrue() {
  const prompt = () => {
    if (state() === 'start' || state() === 'ready') {
      startScreen.textContent = !framed || document.hasFocus() ? START_TEXT : CLICK_TEXT;
    }
  };
  window.addEventListener('focus', prompt);
  window.addEventListener('blur', prompt);
  prompt();
}

async function main(losses) {
  keepScreenFitted();
  // The start screen needs only the page: the game, its font and the first list are fetched
  // behind it, so on a slow line the player reads it while they come, and the page's offline
  // copy is fetched only once the game is there (keepOffline, last). A key or a click on it before
  // the game has come starts it when it comes, with the keys typed meanwhile.
  setState('start');
  keepPromptTrue();
  if (!framed) focusGame();  // a portal's page keeps its keys until the player clicks into the frame
  const speaker = new Speaker(pageNow, speed);
  speaker.onRefused = () => losses.lose('sound');
  speaker.onAllowed = () => losses.regain('sound');
  speaker.onNoDevice = () => losses.lose('device');
  speaker.onDevice = () => losses.regain('device');
  const earlyKeys = [];
  const startBeforeTheGame = (event) => {
    if (event.type === 'keydown') event.preventDefault();
    speaker.start();
    setState('starting');
    startScreen.textContent = LOADING_TEXT;
  };
  const earlyKeyDown = (event) => {
    if ((state() !== 'start' && state() !== 'starting') || ownControl(event) || !Keyboard.isGameKey(event)) return;
    if (state() === 'start') return startBeforeTheGame(event);
    event.preventDefault();
    earlyKeys.push(event);
  };
  window.addEventListener('keydown', earlyKeyDown);
  const tapBeforeTheGame = (event) => {
    if (state() === 'start') startBeforeTheGame(event);
  };
  startScreen.addEventListener('pointerdown', tapBeforeTheGame);

  /** @type {Partial<PageBridge>} */
  const page = {};  // Module.page: the bridge's calls, filled in when the parts exist
  const seed = fetchBytes('enkka.dat');  // needed on a first visit only, and then at once
  seed.catch(() => {});
  const [fontBytes, game] = await Promise.all([
    fetchPacked('font.bin'),
    createGame({ page, print: () => {}, printErr: (t) => console.warn(t) }),
  ]);
  const screen = new ScreenCanvas(canvas, $('cursor'), fontBytes);
  const keyOfCharacter = (c) => game._pallerokamu_key(c);
  const keyboard = new Keyboard(keyOfCharacter);
  game.FS.mkdir(FILE_FOLDER);
  const scoreFile = new ScoreFile(game.FS, FILE_FOLDER, seed);
  scoreFile.onNotice = say;

  const fold = new Fold(focusGame);
  const ended = (statusCode, internalError, parting) => {
    say(endText(statusCode, internalError, parting, scoreFile));
    document.body.dataset.exitStatus = String(statusCode);
    setState('ended');
    $('new-game').hidden = false;
    if (fold.folded()) fold.set(true);  // the end's words and a new game, at hand
  };
  const records = new Records({
    refusal: (text) => {
      game.FS.writeFile('/replay.record', new TextEncoder().encode(text));
      return game.ccall('pallerokamu_replay_refusal', 'string', [], []);
    },
    say, state, play: () => play(), focusGame,
  });
  const siteList = new SiteList({ say, focusGame });
  bridge(page, { screen, speaker, keyboard, scoreFile, records, siteList, fs: game.FS, ended });
  await scoreFile.load();
  if (scoreFile.visitOnly) {
    losses.lose('storage');  // which says it, once
  } else {
    if (!scoreFile.locking) losses.lose('locks');
    if (scoreFile.failure) {
      const [fi, en] = scoreFile.failure;
      say(both(`Pistelistaa ei voitu tallentaa selaimeen: ${fi}.`, `The high-score list could not be stored in the browser: ${en}.`));
    } else if (framedByAnotherOrigin) {
      say(both('Tässä kehyksessä pistelista on tämän portaalin oma: muualla pelattu peli pitää omaansa.',
        "In this frame the high-score list is this portal's own: the game played elsewhere keeps another."));
    }
  }
  await siteList.probe();
  siteList.sendWaiting();

  const play = () => {
    keyboard.clear();
    delete document.body.dataset.exitStatus;
    setState('playing');
    $('new-game').hidden = true;
    fold.set(false);
    focusGame();
    // A fault as the game begins throws at once, one later rejects: both end here.
    const replay = records.take();
    if (!replay) siteList.showIn(game.FS, scoreFile.path);
    (async () => (replay ? game.ccall('pallerokamu_replay', null, [], [], { async: true })
      : game.ccall('pallerokamu_run', null, ['number'], [heldTime ? 1 : 0], { async: true })))().catch((error) => {
      // A fault inside the WebAssembly: nothing of the game is left to trust, so no new game.
      scoreFile.letGo();
      speaker.tone(0, pageNow());
      screen.stop();
      failed(error);
    });
  };
  // The first key of the game's or tap starts the game, with its sound; it is not a key of the game.
  // A click keeps its own work: it gives a frame the focus, and so the keys.
  const start = (event) => {
    if (event.type === 'keydown') event.preventDefault();
    speaker.start();
    startScreen.hidden = true;
    play();
  };
  window.removeEventListener('keydown', earlyKeyDown);
  startScreen.removeEventListener('pointerdown', tapBeforeTheGame);
  window.addEventListener('keydown', (event) => {
    if (state() !== 'ready' && state() !== 'playing') return;
    if (ownControl(event)) return;
    if (state() === 'ready') {
      if (Keyboard.isGameKey(event)) start(event);
      return;
    }
    if (keyboard.keyDown(event)) event.preventDefault();
  });
  startScreen.addEventListener('pointerdown', start);
  buildKeypad(keyboard, keyOfCharacter, start);
  buildControls(speaker, scoreFile, play);
  buildFullscreen(focusGame);
  const startedEarly = state() === 'starting';
  setState('ready');
  records.watchFragment();
  if (startedEarly) {
    startScreen.hidden = true;
    play();
    for (const event of earlyKeys) keyboard.keyDown(event);
  }
  keepOffline(losses, $('new-version'));
}

// A load that fails says why, in Finnish and in English (index.html says it of a slow one).
main(new Losses($('losses'))).catch((error) => {
  setState('failed');
  const what = error.message || error;
  const english = error.english || what;
  // A sandbox without allow-same-origin gives the page no origin: every file is a cross-origin load.
  const hint = window.origin === 'null'
    ? ' Kehyksellä ei ole omaa alkuperää, joten palvelimen on sallittava lataus (Access-Control-Allow-Origin).' +
      ' (The frame has no origin of its own, so the server must allow the load: Access-Control-Allow-Origin.)'
    : '';
  startScreen.textContent = `Peliä ei voitu ladata: ${what}. (The game could not be loaded: ${english}.)${hint}`;
});
