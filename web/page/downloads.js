// @ts-check
// A file handed to the browser to save, and what the page says of it, in Finnish and English. A
// page never learns whether the download happened: a sandboxed frame without allow-downloads drops
// it without a word. So the page says that it handed the file over, and only in a sandboxed frame
// that the frame may have refused it.

/** Finnish, then English in brackets: how the page says everything of its own. */
export const both = (fi, en) => `${fi} (${en})`;

// A sandbox forbids setting document.domain whatever else it allows, and a page may always set it
// to itself elsewhere.
function inSandbox() {
  try {
    // eslint-disable-next-line no-self-assign
    document.domain = document.domain;
    return false;
  } catch {
    return true;
  }
}

let sandboxed = null;

/**
 * Hands `bytes` to the browser as the file `name`; returns what the page is to say of it.
 * @param {BlobPart} bytes
 * @param {string} name
 * @param {string} type
 */
export function download(bytes, name, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  Object.assign(document.createElement('a'), { href: url, download: name }).click();
  setTimeout(() => URL.revokeObjectURL(url), 0);
  sandboxed ??= inSandbox();
  const handed = both(`${name} annettiin selaimelle tallennettavaksi.`, `${name} was handed to the browser to save.`);
  if (!sandboxed) return handed;
  return `${handed} ${both('Ellei latausta tullut, pelin kehys ei salli latauksia: avaa peli omaan ikkunaansa.',
    'If no download came, the frame of the game does not allow downloads: open the game in a window of its own.')}`;
}
