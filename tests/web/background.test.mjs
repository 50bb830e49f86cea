// A tab in the background, in Chromium as players have it (puppeteer-core, whose tabs of one
// window hide each other, launched without the flags that keep background timers fast): the game
// that waits for a key runs nothing of its own while hidden, and goes on when it is in front again.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { HELD_TIME, siteFolder } from './browser.mjs';
import { browser, server, useSession } from './session.mjs';

const { TITLE_TUNE } = await import(pathToFileURL(path.join(siteFolder(), 'pc_tables.js')).href);

useSession({ browser: 'chromium tabs' });

const rows = (page) => page.evaluate(() => window.pallerokamu?.rows ?? '');
const timerRuns = (page) => page.evaluate(() => window.timerRuns);

test('a tab in the background: no timer of the page runs while the game waits for a key; in front again it goes on', async () => {
  const game = await browser.newPage();
  // Every timer callback of the page, counted as it runs.
  await game.evaluateOnNewDocument(() => {
    window.timerRuns = 0;
    window.hiddenRuns = [];
    const setTimeout = window.setTimeout;
    window.setTimeout = (callback, ...rest) => setTimeout(() => {
      window.timerRuns++;
      if (document.hidden) window.hiddenRuns.push(`${String(callback).slice(0, 60)} after ${rest[0]} ms`);
      callback();
    }, ...rest);
  });
  await game.goto(`${server.url}index.html?speed=50&time=${HELD_TIME}`);
  await game.waitForFunction(() => document.body.dataset.state === 'ready');
  // The title's tune plays until a key; the splash then waits for the start-up's key alone.
  await game.keyboard.press('Space');
  await game.keyboard.press('Enter');
  await game.waitForFunction(() => (window.pallerokamu?.rows ?? '').includes('RESTARTTED'), { timeout: 20000 });
  await new Promise((resolve) => setTimeout(resolve, 1500));  // the splash and the text mirror done

  const other = await browser.newPage();
  await other.bringToFront();
  await game.waitForFunction(() => document.visibilityState === 'hidden');
  const hidden = await timerRuns(game);
  await new Promise((resolve) => setTimeout(resolve, 3000));
  assert.equal(await timerRuns(game), hidden, JSON.stringify(await game.evaluate(() => window.hiddenRuns)));
  assert.match(await rows(game), /RESTARTTED/);

  await game.bringToFront();
  await game.waitForFunction(() => document.visibilityState === 'visible');
  await game.keyboard.press('x');
  await game.waitForFunction(() => (window.pallerokamu?.rows ?? '').includes('█ 00 █'), { timeout: 20000 });
  await other.close();
  await game.close();
});

// A tab frozen in the middle of the title's tune, as a browser freezes a hidden tab: while frozen
// nothing sounds, and when it runs again the tune comes back within a note. What sounds is read
// from the schedule that the page gives Web Audio (what it cancels taken away), against the audio
// clock, which may run on or stand still while the tab is frozen.
test('a tab frozen in the middle of a tune: silent while frozen, the tune back within a note', async () => {
  const game = await browser.newPage();
  await game.evaluateOnNewDocument(() => {
    window.schedule = [];  // [parameter, value, audio time]
    const ids = new Map();
    const id = (param) => ids.get(param) ?? ids.set(param, ids.size).get(param);
    const { setValueAtTime, cancelScheduledValues } = AudioParam.prototype;
    AudioParam.prototype.setValueAtTime = function (value, time) {
      window.schedule.push([id(this), value, time]);
      return setValueAtTime.call(this, value, time);
    };
    AudioParam.prototype.cancelScheduledValues = function (time) {
      window.schedule = window.schedule.filter(([param, , t]) => param !== id(this) || t < time);
      return cancelScheduledValues.call(this, time);
    };
    const Context = window.AudioContext;
    window.AudioContext = class extends Context {
      constructor(...rest) { super(...rest); window.audioContext = this; }
    };
  });
  await game.goto(`${server.url}index.html?time=${HELD_TIME}`);
  await game.waitForFunction(() => document.body.dataset.state === 'ready');
  await game.keyboard.press('Space');
  await game.waitForFunction(() => window.schedule.length >= 10, { timeout: 20000 });
  const other = await browser.newPage();
  await other.bringToFront();
  await game.waitForFunction(() => document.visibilityState === 'hidden');
  const cdp = await game.createCDPSession();
  const frozenAt = await game.evaluate(() => window.audioContext.currentTime);
  await cdp.send('Page.setWebLifecycleState', { state: 'frozen' });
  await new Promise((resolve) => setTimeout(resolve, 3000));
  await cdp.send('Page.setWebLifecycleState', { state: 'active' });
  const runningAt = await game.evaluate(() => window.audioContext.currentTime);
  await new Promise((resolve) => setTimeout(resolve, 1500));
  const schedule = await game.evaluate(() => window.schedule);
  await other.close();
  await game.close();

  // The stretches of one frequency with the gate open, from the tune's start until now.
  const [frequency, gate] = [(v) => v > 1, (v) => v <= 1].map((kind) => schedule.find(([, v]) => kind(v))[0]);
  const times = [...new Set(schedule.map(([, , t]) => t))].sort((a, b) => a - b);
  const valueAt = (param, time) => schedule.filter(([p, , t]) => p === param && t <= time).sort((a, b) => a[2] - b[2]).at(-1)?.[1] ?? 0;
  const tones = [];
  for (const time of times) {
    const hz = valueAt(gate, time) ? valueAt(frequency, time) : 0;
    if (tones.at(-1)?.hz === hz) continue;
    if (tones.length > 0) tones.at(-1).end = time;
    tones.push({ hz, start: time, end: Infinity });
  }
  // A loaded machine may hold the page a little on either side of the freeze: room of a quarter
  // of a second, where a drone lasts as long as the freeze.
  const longestNote = Math.max(...TITLE_TUNE.map(([, ms]) => ms)) / 1000;
  const ROOM_S = 0.25;
  const sounding = tones.filter((tone) => tone.hz > 0 && tone.end > frozenAt && tone.start < runningAt);
  for (const tone of sounding) {
    assert.ok(tone.end - tone.start <= longestNote + ROOM_S, `${tone.hz} Hz sounded ${(tone.end - tone.start).toFixed(3)} s across the freeze`);
  }
  const back = tones.find((tone) => tone.hz > 0 && tone.start >= runningAt);
  assert.ok(back && back.start - runningAt <= longestNote + ROOM_S,
    `the tune came back ${back ? (back.start - runningAt).toFixed(3) : 'never'} s after the tab ran again`);
});
