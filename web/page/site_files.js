// @ts-check
// The page's files as the site keeps them: the big ones (the game's WebAssembly and script, the
// font) also as a .gz beside them, which the page fetches and unpacks itself where the browser
// can, so a first visit downloads a third of their bytes from any static server, compressing or
// not. Every failure comes with its reason, so no load stays at "Ladataan…" without one.

// A fetch that did not give the file, in words the page can show.
async function fetchOrSay(name) {
  let response;
  try {
    response = await fetch(name);
  } catch (error) {
    // The network, or a cross-origin load that the server did not allow (CORS): the browser's own
    // words go to the console, the page says it in its own (the English in `english`).
    console.warn(`${name}:`, error);
    throw Object.assign(new Error(`${name}: yhteys ei tuonut tiedostoa`), { english: `${name}: the connection did not bring the file` });
  }
  return response;
}

export async function fetchBytes(name) {
  const response = await fetchOrSay(name);
  if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`.trim());
  return new Uint8Array(await response.arrayBuffer());
}

const canUnpack = typeof DecompressionStream === 'function';

// The bytes of a file of which the site keeps a .gz too.
export async function fetchPacked(name) {
  if (!canUnpack) return fetchBytes(name);
  const response = await fetchOrSay(`${name}.gz`);
  if (!response.ok) return fetchBytes(name);  // a site copied without its .gz files
  const packed = new Uint8Array(await response.arrayBuffer());
  if (packed[0] !== 0x1f || packed[1] !== 0x8b) return packed;  // a server that unpacked it on the way
  const unpacked = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Uint8Array(await new Response(unpacked).arrayBuffer());
}

/**
 * The game's WebAssembly module (emscripten's script and its .wasm), unpacked here.
 * @param {Parameters<typeof import('./pallerokamu.js').default>[0]} options
 * @returns {Promise<import('./pallerokamu.js').Game>}
 */
export async function createGame(options) {
  if (!canUnpack) return (await import('./pallerokamu.js')).default(options);
  const [script, wasmBinary] = await Promise.all([fetchPacked('pallerokamu.js'), fetchPacked('pallerokamu.wasm')]);
  const url = URL.createObjectURL(new Blob([script], { type: 'text/javascript' }));
  try {
    /** @type {typeof import('./pallerokamu.js')} */
    const module = await import(url);
    // The .wasm is given, so the script looks for no file beside itself (a blob has no folder).
    return await module.default({ ...options, wasmBinary, locateFile: (file) => file });
  } finally {
    URL.revokeObjectURL(url);
  }
}
