// A game portal on loopback for the browser tests: the site folder under two sub-paths of one
// origin (127.0.0.1), with the CORS header that a sandbox without allow-same-origin needs, and a
// second server of it without; the portal's pages on two other sites (127.0.0.2 and localhost),
// each an 800x600 frame of the game behind the portal's own "click to play" overlay.
import { HELD_TIME, siteFolder } from './browser.mjs';
import { staticServer } from './static_server.mjs';

export const FOLDERS = ['/html/123456/', '/html/654321/'];
// The portal's pages: the sandbox of each frame, whether its server sends CORS, and what else the
// frame allows.
const FRAMES = {
  'with-origin': ['allow-scripts allow-same-origin allow-downloads allow-popups', true],
  'without-origin': ['allow-scripts allow-downloads allow-popups', true],
  'without-cors': ['allow-scripts allow-downloads allow-popups', false],
  'without-scripts': ['allow-same-origin', true],
  'without-downloads': ['allow-scripts allow-same-origin', true],
  'with-fullscreen': ['allow-scripts allow-same-origin allow-downloads', true, 'fullscreen'],
};
// The start screen of a frame that does not have the keys.
export const CLICK_TEXT = 'Napsauta aloittaaksesi';

const portalPage = (src, sandbox, allow = '') => `<!doctype html><title>Portaali</title>
<style>body { margin: 0; } #play { position: absolute; inset: 0 auto auto 0; width: 800px; height: 600px; background: #224;
color: #fff; display: flex; align-items: center; justify-content: center; cursor: pointer; }</style>
<iframe src="${src}" width="800" height="600" style="border: 0; display: block" sandbox="${sandbox}" allow="${['autoplay', allow].filter(Boolean).join('; ')}"></iframe>
<div id="play">Click to play</div>
<script>
document.getElementById('play').addEventListener('click', (event) => event.target.remove());
document.querySelector('iframe').addEventListener('load', () => { window.frameLoaded = true; });
</script>`;

// Resolves to { game, sites: [two portals], close }; a portal's pages are /with-origin.html and the rest.
export async function startPortals() {
  const [game, withoutCors] = await Promise.all([true, false].map((cors) => staticServer({ folder: siteFolder(), prefixes: FOLDERS, cors })));
  const query = `?speed=50&time=${HELD_TIME}`;
  const pages = Object.fromEntries(Object.entries(FRAMES).map(([name, [sandbox, cors, allow]]) =>
    [`/${name}.html`, portalPage(`${(cors ? game : withoutCors).url}${query}`, sandbox, allow)]));
  const sites = await Promise.all(['127.0.0.2', 'localhost'].map((host) => staticServer({ folder: siteFolder(), prefixes: ['/none/'], host, pages })));
  const close = () => Promise.all([game, withoutCors, ...sites].map((server) => server.close()));
  return { game, sites, close };
}
