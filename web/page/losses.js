// @ts-check
// What this page cannot do where it runs (a sandboxed frame, a browser's policy), said under the
// screen in Finnish and in English while it lasts: the game plays on without it.

const WHAT = {
  storage: ['pistelistan tallennusta (lista säilyy vain tämän käynnin ajan)',
    'a stored high-score list (the list is kept for this visit only)'],
  offline: ['offline-kopiota', 'an offline copy'],
  locks: ['välilehtien yhteistä lukkoa (kaksi yhtä aikaa päättyvää peliä voi menettää toisen nimen)',
    'a lock shared by tabs (two games that end together may lose one name)'],
  sound: ['ääntä, kunnes selain sallii sen (napsauta tai paina näppäintä)',
    'sound until the browser allows it (click or press a key)'],
  device: ['ääntä (selain ei löydä äänilaitetta)', 'sound (the browser finds no audio device)'],
};

export class Losses {
  constructor(element) {
    this.element = element;
    /** @type {Set<keyof WHAT>} */
    this.lost = new Set();
  }

  /** @param {keyof WHAT} what */
  lose(what) {
    this.lost.add(what);
    this.show();
  }

  /** @param {keyof WHAT} what */
  regain(what) {
    if (this.lost.delete(what)) this.show();
  }

  has(what) { return this.lost.has(what); }

  show() {
    const items = [...this.lost].map((what) => WHAT[what]);
    this.element.hidden = items.length === 0;
    this.element.textContent = items.length === 0 ? '' :
      `Täällä peli toimii ilman: ${items.map(([fi]) => fi).join('; ')}. ` +
      `(Here the game plays without: ${items.map(([, en]) => en).join('; ')}.)`;
  }
}
