// The page: loads the game and its font, shows the start screen, and hands the game its screen,
// keys, speaker, clock and high-score file. A game that ends keeps its last picture, and the page
// offers a new one.
import createGame from './pallerokamu.js';
import { Keyboard } from './keys.js';
import { ScoreFile } from './score_file.js';
import { ScreenCanvas } from './screen_canvas.js';
import { Speaker } from './speaker.js';

const FOLDER = '/scores';
const START_TEXT = 'Paina mitä tahansa näppäintä aloittaaksesi';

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

const $ = (id) => document.getElementById(id);
const canvas = $('screen');
const startScreen = $('start');
const status = $('status');
const mirror = $('screen-text');

function setState(state) { document.body.dataset.state = state; }
function say(text) { status.textContent = text; }

// Why the game ended, in the page's words.
function endText(statusCode, internalError, scoreFile) {
  if (internalError) return `Ohjelmavirhe: ${internalError}. Peli päättyi.`;
  if (statusCode === 0) return 'Peli päättyi.';
  if (statusCode === 255) return 'Peli keskeytettiin (Ctrl-C).';
  const why = scoreFile.failure ? ` Pistelistaa ei voitu tallentaa: ${scoreFile.failure}.` : '';
  return `Peli päättyi virheeseen ${statusCode}.${why}`;
}

async function main() {
  const page = {};  // the calls of the game's backends, filled in below
  const [fontBytes, game] = await Promise.all([
    fetch('font.bin').then((r) => r.arrayBuffer()),
    createGame({ page, print: () => {}, printErr: (t) => console.warn(t) }),
  ]);
  const screen = new ScreenCanvas(canvas, new Uint8Array(fontBytes));
  const speaker = new Speaker(pageNow, speed);
  let keyboard = null;
  let scoreFile = null;
  let lastRows = '';

  Object.assign(page, {
    present(cells, columns, cursorColumn, cursorRow, rows) {
      screen.show(cells, columns, cursorColumn, cursorRow);
      const text = rows.split('\n').map((row) => row.trimEnd()).join('\n');
      if (text !== lastRows) mirror.textContent = lastRows = text;
    },
    bell: () => speaker.bell(),
    takeKeys: (capacity) => keyboard.take(capacity),
    takeBreak: () => keyboard.takeBreak(),
    hasInput: () => keyboard.hasInput(),
    waitForInput: (ms) => keyboard.waitForInput(ms < 0 ? -1 : ms / speed),
    now: pageNow,
    timeOfDay,
    tone: (hz, atMs) => speaker.tone(hz, atMs),
    appendOpening: () => scoreFile.appendOpening(),
    appendClosed: () => scoreFile.appendClosed(),
    gameEnded(statusCode, internalError) {
      scoreFile.letGo();
      speaker.tone(0, pageNow());
      say(endText(statusCode, internalError, scoreFile));
      document.body.dataset.exitStatus = String(statusCode);
      setState('ended');
      $('new-game').hidden = false;
    },
  });
  window.pallerokamu = { page };  // for a look from the browser's console (and the page's figures)
  game.FS.mkdir(FOLDER);
  scoreFile = new ScoreFile(game.FS, FOLDER);
  await scoreFile.load('enkka.dat');
  if (scoreFile.failure) say(`Pistelistaa ei voi tallentaa tähän selaimeen: ${scoreFile.failure}.`);
  const codeOfCharacter = (c) => game._pallerokamu_key_code(c);
  keyboard = new Keyboard(codeOfCharacter);

  const play = () => {
    keyboard.clear();
    delete document.body.dataset.exitStatus;
    setState('playing');
    $('new-game').hidden = true;
    canvas.focus();
    game.ccall('pallerokamu_run', null, [], [], { async: true });
  };

  // The first key or tap starts the game, with its sound; it is not one of the game's keys.
  const start = (event) => {
    if (document.body.dataset.state !== 'ready') return;
    event.preventDefault();
    speaker.start();
    startScreen.hidden = true;
    play();
  };
  startScreen.textContent = START_TEXT;
  setState('ready');
  window.addEventListener('keydown', (event) => {
    if (document.body.dataset.state === 'ready') return start(event);
    if (document.body.dataset.state !== 'playing') return;
    if (event.target.closest && event.target.closest('button, input')) return;  // the page's own controls
    if (keyboard.keyDown(event)) event.preventDefault();
  });
  startScreen.addEventListener('pointerdown', start);

  // A touch screen gets the keys that the game needs under the screen.
  const keypad = $('keypad');
  for (const row of keypad.querySelectorAll('[data-letters]')) {
    for (const letter of row.dataset.letters) {
      const button = document.createElement('button');
      button.textContent = letter;
      button.dataset.key = String(codeOfCharacter(letter.codePointAt(0)));
      row.append(button);
    }
  }
  keypad.addEventListener('pointerdown', (event) => {
    const button = event.target.closest('button');
    if (!button || document.body.dataset.state !== 'playing') return;
    event.preventDefault();
    keyboard.type([Number(button.dataset.key)]);
  });
  const showKeypad = () => { keypad.hidden = false; };
  if (matchMedia('(pointer: coarse)').matches) showKeypad();
  window.addEventListener('touchstart', showKeypad, { once: true, passive: true });

  $('mute').addEventListener('click', () => {
    const muted = $('mute').getAttribute('aria-pressed') !== 'true';
    $('mute').setAttribute('aria-pressed', String(muted));
    $('mute').textContent = muted ? 'Ääni päälle' : 'Mykistä';
    speaker.setMuted(muted);
    canvas.focus();
  });
  $('new-game').addEventListener('click', play);
  $('download').addEventListener('click', async () => {
    const url = URL.createObjectURL(new Blob([await scoreFile.bytes()], { type: 'application/octet-stream' }));
    const link = Object.assign(document.createElement('a'), { href: url, download: 'enkka.dat' });
    link.click();
    setTimeout(() => URL.revokeObjectURL(url), 0);
    canvas.focus();
  });
  $('upload').addEventListener('click', () => $('upload-file').click());
  $('upload-file').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    if (!file) return;
    try {
      await scoreFile.replace(new Uint8Array(await file.arrayBuffer()));
      say(`Pistelista ${file.name} tuotu.`);
    } catch (error) {
      say(`Pistelistaa ei voitu tuoda: ${error.message || error}.`);
    }
    event.target.value = '';
    canvas.focus();
  });
}

main().catch((error) => {
  setState('failed');
  startScreen.textContent = `Peliä ei voitu ladata: ${error.message || error}`;
});
