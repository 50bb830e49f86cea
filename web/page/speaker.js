// @ts-check
// The PC speaker through Web Audio: one square-wave oscillator whose frequency and gate change
// at the moments they belong to (the ends of the pauses they follow), moved onto the audio clock
// with a fixed latency, so a note lasts exactly as long as the pause it sounds through. Where the
// two clocks part (the page fell behind, or the audio clock stood still while the page's ran on), a
// fresh timing starts, and a frozen tab falls silent until it runs again: no tone ever sounds on
// for the length of a stall. The audio stops after a second of silence, so a silent game costs no
// CPU.

const VOLUME = 0.08;          // a square wave is loud; this is about the terminal edition's level
const LATENCY_S = 0.04;       // room for the main thread's jitter before a change is due
// How far past the latency a change may land before the clocks count as parted: the audio clock
// moves in blocks of a few milliseconds, and drifts from the page's by less than this in any tune.
const AHEAD_S = 0.1;
const IDLE_MS = 1000;
const DEVICE_WAIT_MS = 2000;  // a context that is allowed runs within a moment, on a loaded machine too
const BELL_HZ = 896;          // the PC BIOS's beep
const BELL_S = 0.12;

export class Speaker {
  // pageNow: the page's clock in ms; speed: how much faster than real time it runs.
  constructor(pageNow, speed) {
    this.pageNow = pageNow;
    this.speed = speed;
    this.context = null;
    this.anchor = null;       // { page, audio }: a moment on both clocks
    this.hz = 0;
    this.idleTimer = null;
    this.waking = null;       // the resume under way, and the changes that wait for it
    this.hushed = false;      // silenced while the tab was frozen
    /** told when the browser holds the sound back, and when it lets it go */
    this.onRefused = () => {};
    this.onAllowed = () => {};
    /** told when the browser finds no audio device, and when one comes */
    this.onNoDevice = () => {};
    this.onDevice = () => {};
    this.noDevice = false;
  }

  // Only in a gesture of the player do browsers allow sound to start.
  start() {
    if (this.context) return;
    const AudioContext = window.AudioContext || /** @type {any} */ (window).webkitAudioContext;
    if (!AudioContext) return;
    this.context = new AudioContext();
    this.oscillator = this.context.createOscillator();
    this.oscillator.type = 'square';
    this.gate = this.context.createGain();
    this.gate.gain.value = 0;
    this.volume = this.context.createGain();
    this.volume.gain.value = this.muted ? 0 : VOLUME;
    this.oscillator.connect(this.gate).connect(this.volume).connect(this.context.destination);
    this.oscillator.start();
    // A browser that freezes a hidden tab stops its script and not always its audio: the tone of
    // the moment falls silent until the tab runs again.
    document.addEventListener('freeze', () => this.hush());
    document.addEventListener('resume', () => this.unhush());
    // A context may start a moment after it is made (Firefox's): where the browser says whether it
    // lets it sound, that is asked, else whether it runs at once.
    const policy = /** @type {any} */ (navigator).getAutoplayPolicy;
    const refused = typeof policy === 'function'
      ? policy.call(navigator, this.context) === 'disallowed' : this.context.state !== 'running';
    if (refused) this.awaitPermission();
    else this.watchForDevice();
    this.sleep();
  }

  // A browser that finds no audio device (Firefox's) allows the sound and never lets the context
  // run, saying nothing: one that has not run a while after it was allowed has no device, and
  // the speaker is silent, holding no changes, until it runs.
  watchForDevice() {
    const context = this.context;
    if (context.state === 'running') return;
    const none = setTimeout(() => {
      this.noDevice = true;
      this.waking = null;  // what waited for a wake that never comes is let go
      this.onNoDevice();
    }, DEVICE_WAIT_MS);
    const ran = () => {
      if (context.state !== 'running') return;
      context.removeEventListener('statechange', ran);
      clearTimeout(none);
      if (this.noDevice) this.onDevice();
      this.noDevice = false;
    };
    context.addEventListener('statechange', ran);
  }

  // A gesture that the browser does not count (a touch's pointerdown) or a policy of its own holds
  // the sound back: the next key or click lets it go. Meanwhile the page says there is none.
  awaitPermission() {
    const context = this.context;
    const events = ['pointerup', 'keydown', 'click'];
    const retry = () => context.resume();
    const allowed = () => {
      if (context.state !== 'running') return;
      for (const type of events) window.removeEventListener(type, retry, true);
      context.removeEventListener('statechange', allowed);
      this.onAllowed();
      this.sleep();  // at rest until the next tone, as ever
    };
    for (const type of events) window.addEventListener(type, retry, true);
    context.addEventListener('statechange', allowed);
    this.onRefused();
  }

  setMuted(muted) {
    this.muted = muted;
    if (this.volume) this.volume.gain.value = muted ? 0 : VOLUME;
  }

  // The tone from the moment atMs of the page's clock; 0 Hz is silence.
  tone(hz, atMs) {
    if (!this.context || this.noDevice) return;
    if (this.context.state !== 'running') {
      this.wakeFor(hz, atMs);
      return;
    }
    this.place(hz, atMs);
  }

  place(hz, atMs) {
    const c = this.context;
    let at = this.anchor ? this.anchor.audio + (atMs - this.anchor.page) / this.speed / 1000 : NaN;
    // The first change, one that came too late, or one far ahead of the audio clock (which stood
    // still meanwhile): a new anchor, and nothing of the old timing left to sound after it. A
    // timing that began with the changes kept while the audio woke runs behind by design.
    const ahead = LATENCY_S + AHEAD_S + (this.anchor ? this.anchor.behind : 0);
    if (!(at >= c.currentTime && at <= c.currentTime + ahead)) {
      this.anchor = { page: atMs, audio: c.currentTime + LATENCY_S, behind: 0 };
      at = this.anchor.audio;
      this.oscillator.frequency.cancelScheduledValues(at);
      this.gate.gain.cancelScheduledValues(at);
    }
    if (hz > 0) {
      this.oscillator.frequency.setValueAtTime(hz, at);
      this.gate.gain.setValueAtTime(1, at);
    } else {
      this.gate.gain.setValueAtTime(0, at);
    }
    this.hz = hz;
    clearTimeout(this.idleTimer);
    if (hz === 0) this.idleTimer = setTimeout(() => this.sleep(), (at - c.currentTime) * 1000 + IDLE_MS);
  }

  // Silence at once, whatever was scheduled; the next change takes a fresh timing.
  hush() {
    const c = this.context;
    if (c.state !== 'running') return;
    this.gate.gain.cancelScheduledValues(c.currentTime);
    this.gate.gain.setValueAtTime(0, c.currentTime);
    this.anchor = null;
    this.hushed = true;
  }

  // Running again: the tone that the game holds sounds again (the next change follows it).
  unhush() {
    if (!this.hushed) return;
    this.hushed = false;
    if (this.hz > 0 && this.context.state === 'running') this.place(this.hz, this.pageNow());
  }

  sleep() {
    if (this.hz !== 0 || this.waking || this.context.state !== 'running') return;
    this.anchor = null;
    this.context.suspend();
  }

  // The changes asked for while the audio sleeps keep their spacing from the moment it wakes.
  wakeFor(hz, atMs) {
    if (!this.waking) {
      this.waking = [];
      this.context.resume().then(() => {
        const changes = this.waking ?? [];
        this.waking = null;
        this.anchor = null;
        for (const [i, [h, t]] of changes.entries()) {
          this.place(h, t);
          if (i === 0) this.anchor.behind = (this.pageNow() - t) / this.speed / 1000;
        }
      });
    }
    this.waking.push([hz, atMs]);
  }

  bell() {
    if (!this.context || this.context.state !== 'running') return;
    const c = this.context;
    const beep = c.createOscillator();
    beep.type = 'square';
    beep.frequency.value = BELL_HZ;
    beep.connect(this.volume);
    beep.start(c.currentTime);
    beep.stop(c.currentTime + BELL_S);
  }
}
