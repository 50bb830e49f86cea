// The page's speaker on its own, over a stand-in for Web Audio whose clock the test moves: where
// each change lands on the audio clock when the two clocks keep together, when the page falls
// behind, when the audio clock stands still, and when the tab is frozen. The page's scripts as
// the build leaves them.
import assert from 'node:assert/strict';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { test } from 'node:test';
import { siteFolder } from './browser.mjs';

// An audio parameter that keeps its schedule: the value in force at a time is the last one set
// at or before it.
class Param {
  constructor() { this.events = []; this.value = 0; }
  setValueAtTime(value, time) { this.events.push([time, value]); this.events.sort((a, b) => a[0] - b[0]); }
  cancelScheduledValues(time) { this.events = this.events.filter(([t]) => t < time); }
  at(time) { return this.events.filter(([t]) => t <= time).at(-1)?.[1] ?? this.value; }
}
const node = (fields) => ({ ...fields, connect: (next) => next, start() {}, stop() {} });
class AudioContext {
  constructor() { this.currentTime = 0; this.state = 'running'; this.destination = {}; contexts.push(this); }
  createOscillator() { return node({ frequency: new Param() }); }
  createGain() { return node({ gain: new Param() }); }
  suspend() { this.state = 'suspended'; return Promise.resolve(); }
  // Wakes when the test says.
  resume() { return new Promise((resolve) => { this.wake = () => { this.state = 'running'; resolve(); }; }); }
}
const contexts = [];
const documentListeners = {};
Object.assign(globalThis, {
  window: { AudioContext, addEventListener() {} },
  document: { addEventListener: (type, listener) => { documentListeners[type] = listener; } },
});
if (!globalThis.navigator) globalThis.navigator = /** @type {any} */ ({});

const { Speaker } = await import(pathToFileURL(path.join(siteFolder(), 'speaker.js')).href);

// Plays `steps` at real speed: [audio clock in s, page clock in ms, tone in Hz, or 'freeze' /
// 'resume' (of the tab), 'sleep' (the speaker's, after a silence) / 'wake' (the audio's, asked
// for at the next tone)]; returns the speaker and its context.
async function play(steps) {
  let pageMs = 0;
  const speaker = new Speaker(() => pageMs, 1);
  speaker.start();
  const context = contexts.at(-1);
  context.state = 'running';  // awake, as after the first tone's resume
  for (const [audio, page, what] of steps) {
    context.currentTime = audio;
    pageMs = page;
    if (typeof what === 'number') speaker.tone(what, page);
    else if (what === 'sleep') speaker.sleep();
    else if (what === 'wake') context.wake();
    else documentListeners[what]();
    await new Promise(setImmediate);
  }
  clearTimeout(speaker.idleTimer);
  return { speaker, context };
}
// What sounds at an audio time: the frequency, or 0 where the gate is shut.
const sounding = (speaker, time) => (speaker.gate.gain.at(time) ? speaker.oscillator.frequency.at(time) : 0);

test('each change on the audio clock: in step, late, after the audio clock stood still, in a frozen tab, after a wake', async () => {
  const CASES = [
    // name, steps, [audio time, what sounds there]...
    ['the clocks in step: each note as long as its pause, 40 ms on',
      [[0, 0, 225], [0.3, 300, 300], [0.5, 500, 0]],
      [[0.039, 0], [0.041, 225], [0.339, 225], [0.341, 300], [0.539, 300], [0.541, 0]]],
    ['the page fell behind: the late change 40 ms after the audio clock, the rest in step from it',
      [[0, 0, 225], [0.6, 300, 300], [0.8, 500, 125]],
      [[0.339, 225], [0.639, 225], [0.641, 300], [0.839, 300], [0.841, 125]]],
    ['the audio clock stood still for 15 s: the tune comes back 40 ms on, no old tone held',
      [[0, 0, 225], [0.3, 300, 125], [0.31, 15300, 300], [0.51, 15500, 225]],
      [[0.339, 225], [0.341, 125], [0.349, 125], [0.351, 300], [0.549, 300], [0.551, 225], [14, 225]]],
    ['a frozen tab: silent at once, what was scheduled gone; running again, the held tone sounds',
      [[0, 0, 225], [0.3, 300, 125], [0.33, 330, 'freeze'], [15.33, 15330, 'resume'], [15.4, 15400, 300]],
      [[0.329, 225], [0.331, 0], [0.341, 0], [10, 0], [15.369, 0], [15.371, 125], [15.439, 125], [15.441, 300]]],
    ['a wake that took half a second: the changes kept meanwhile, and the next, keep their spacing',
      [[0, 0, 225], [0.3, 300, 0], [1.3, 1300, 'sleep'], [1.3, 2000, 300], [1.3, 2300, 125], [1.3, 2500, 'wake'], [1.4, 2600, 225]],
      [[1.339, 0], [1.341, 300], [1.639, 300], [1.641, 125], [1.939, 125], [1.941, 225]]],
  ];
  for (const [name, steps, heard] of CASES) {
    const { speaker } = await play(steps);
    assert.deepEqual(heard.map(([time]) => [time, sounding(speaker, time)]), heard, name);
  }
});
