// @ts-check
// The page's controls around the screen: the fullscreen button, where the browser and the frame
// allow it, and the fold that holds the controls in a low window (page.css folds them there):
// it opens by its button, opens by itself when the game ends (the end's words and "Uusi peli"
// are in it), and marks news that came while it was shut.

const $ = (id) => document.getElementById(id);

export function buildFullscreen(focusGame) {
  const button = $('fullscreen');
  const root = /** @type {any} */ (document.documentElement);
  const page = /** @type {any} */ (document);
  const enabled = page.fullscreenEnabled ?? page.webkitFullscreenEnabled;
  if (!enabled) return;
  const current = () => page.fullscreenElement ?? page.webkitFullscreenElement;
  const label = () => { button.textContent = current() ? 'Pois koko näytöstä' : 'Koko näyttö'; };
  button.hidden = false;
  button.addEventListener('click', async () => {
    try {
      if (current()) await (page.exitFullscreen ?? page.webkitExitFullscreen).call(page);
      else await (root.requestFullscreen ?? root.webkitRequestFullscreen).call(root);
    } catch (error) {
      console.warn('fullscreen refused:', error);  // the window stays as it was, which says enough
    }
    focusGame();
  });
  for (const type of ['fullscreenchange', 'webkitfullscreenchange']) document.addEventListener(type, label);
}

export class Fold {
  constructor(focusGame) {
    this.side = $('side');
    this.button = $('fold');
    // Open, the keys may go to the controls; shut, they go back to the game.
    this.button.addEventListener('click', () => {
      const open = !this.side.hasAttribute('data-open');
      this.set(open);
      if (!open) focusGame();
    });
    // Anything said while the fold is shut marks its button.
    const news = new MutationObserver(() => {
      if (this.folded() && !this.side.hasAttribute('data-open')) this.button.dataset.news = '';
    });
    for (const id of ['status', 'losses', 'new-version']) {
      news.observe($(id), { childList: true, characterData: true, subtree: true, attributes: true });
    }
  }

  /** Whether the page has folded its controls away (a low window). */
  folded() { return getComputedStyle(this.button).display !== 'none'; }

  set(open) {
    this.side.toggleAttribute('data-open', open);
    this.button.setAttribute('aria-expanded', String(open));
    if (open) delete this.button.dataset.news;
  }
}
