// @ts-check
// The offline copy (service_worker.js) and its new versions. The worker is registered once the
// page has everything it needs, so it builds its copy from what this visit has already fetched
// instead of downloading the site a second time beside the page. A browser or a frame that has no
// service worker for the page (a sandbox without its own origin, a page on plain http) plays on
// without, and says so. A new version that waits behind an open window is said on the page, with
// a button that takes it.

// The service worker container, or null where the page may not have one (reading it throws in a
// sandboxed frame).
function container() {
  try {
    return window.isSecureContext && navigator.serviceWorker ? navigator.serviceWorker : null;
  } catch {
    return null;
  }
}

// losses: the page's list of what it lacks; notice: the element that tells of a new version.
export async function keepOffline(losses, notice) {
  const workers = container();
  if (!workers) return losses.lose('offline');
  let registration;
  try {
    registration = await workers.register('service_worker.js');
  } catch (error) {
    console.warn(`pallerokamu: no offline copy: ${error.message || error}`);
    return losses.lose('offline');
  }
  const take = /** @type {HTMLButtonElement} */ (notice.querySelector('button'));
  const text = /** @type {HTMLElement} */ (notice.querySelector('span'));
  let taking = false;
  let controlled = Boolean(workers.controller);  // the first version's taking over is no news
  // A version waits only behind one that controls a page.
  const tellWaiting = () => {
    if (!registration.waiting || !workers.controller) return;
    text.textContent = 'Uusi versio on valmis: se tulee käyttöön, kun pelin kaikki ikkunat on suljettu. ' +
      '(A new version is ready: it takes over once every window of the game is closed.)';
    notice.hidden = false;
  };
  registration.addEventListener('updatefound', () => {
    const worker = registration.installing;
    worker?.addEventListener('statechange', () => worker.state === 'installed' && tellWaiting());
  });
  take.addEventListener('click', () => {
    taking = true;
    registration.waiting?.postMessage('take over');
  });
  // The new version took over: this window starts again with it; another one goes on with the
  // files it has loaded, and says how to have the new.
  workers.addEventListener('controllerchange', () => {
    const news = controlled;
    controlled = true;
    if (taking) return location.reload();
    if (!news) return;
    text.textContent = 'Uusi versio otettiin käyttöön toisessa ikkunassa: lataa sivu uudelleen. ' +
      '(A new version was taken in another window: reload the page.)';
    take.hidden = true;
    notice.hidden = false;
  });
  tellWaiting();
}
