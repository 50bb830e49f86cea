// The page on a game portal, in Chromium with third-party storage partitioned as players have it:
// the site folder under a sub-path of one origin, in an 800x600 frame of a portal's page on
// another, behind the portal's own "click to play" overlay, in the sandboxes that portals give it;
// and two copies at two paths of one origin, which are two apps.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { GAME_KEYS, launchWithProfile, press, storedScores, typeAhead, waitForScreen } from './browser.mjs';
import { CLICK_TEXT, FOLDERS } from './portal.mjs';
import { browser, portals, useSession } from './session.mjs';

useSession({ browser: 'chromium', serving: null, withPortals: true });

// The portal's page and the game's frame in it, once the frame has settled at its start screen.
async function openPortal(context, portal, name, state = 'ready') {
  const page = await context.newPage();
  page.on('pageerror', (error) => assert.fail(`page error: ${error.message}`));
  await page.goto(`${portal.origin}/${name}.html`);
  const frame = page.frames().find((f) => f !== page.mainFrame());
  await frame.waitForFunction((wanted) => document.body.dataset.state === wanted, state, { timeout: 20000 });
  return { page, frame };
}

// The overlay clicked away, then one click into the frame: the game starts and has the keys.
async function clickToPlay(page, frame) {
  await page.click('#play');
  await page.mouse.click(400, 300);
  await frame.waitForFunction(() => document.body.dataset.state === 'playing');
}

test('a frame with allow-same-origin: no focus taken, a prompt true to the click, one click for the keys, the list per portal', async () => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 700 } });
  let { page, frame } = await openPortal(context, portals.sites[0], 'with-origin');
  assert.equal(await frame.evaluate(() => document.hasFocus()), false, 'the frame took the focus');
  assert.equal(await frame.textContent('#start'), CLICK_TEXT);
  assert.equal(await frame.isHidden('#fullscreen'), true, 'a fullscreen button in a frame that does not allow it');
  assert.equal(await frame.textContent('#status'), 'Tässä kehyksessä pistelista on tämän portaalin oma: muualla pelattu peli pitää omaansa. ' +
    "(In this frame the high-score list is this portal's own: the game played elsewhere keeps another.)");
  await page.keyboard.press('Enter');  // the portal's key, not the game's
  await page.waitForTimeout(300);
  assert.equal(await frame.evaluate(() => document.body.dataset.state), 'ready');
  assert.deepEqual(await frame.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.scrollHeight]), [800, 600]);
  await clickToPlay(page, frame);
  await typeAhead(frame, GAME_KEYS);
  await waitForScreen(frame, 'Annahan nimes!:');
  await press(page, [...'Portti', 'Enter']);
  await waitForScreen(frame, 'Portti Painolla 210');
  assert.equal(await frame.isHidden('#losses'), true, await frame.textContent('#losses'));
  await frame.evaluate(() => navigator.serviceWorker.ready);
  await page.close();

  // Again on the same portal: the list is there; on another portal, the list is that portal's own.
  ({ page, frame } = await openPortal(context, portals.sites[0], 'with-origin'));
  assert.match(Buffer.from(await storedScores(frame)).toString('latin1'), /Portti Painolla 210/);
  await page.close();
  ({ page, frame } = await openPortal(context, portals.sites[1], 'with-origin'));
  assert.doesNotMatch(Buffer.from(await storedScores(frame)).toString('latin1'), /Portti/);
  await context.close();
});

test('a sandbox without allow-same-origin: the game plays, the page says what it lacks', async () => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 700 } });
  const { page, frame } = await openPortal(context, portals.sites[0], 'without-origin');
  assert.equal(await frame.evaluate(() => window.origin), 'null');
  const losses = await frame.textContent('#losses');
  assert.match(losses, /offline-kopiota/);
  assert.match(losses, /lista säilyy vain tämän käynnin ajan/);
  assert.match(losses, /Here the game plays without: .*an offline copy/);
  assert.deepEqual(await frame.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.scrollHeight]), [800, 600],
    'the notes under the screen leave nothing to scroll');
  await clickToPlay(page, frame);
  await typeAhead(frame, GAME_KEYS);
  await waitForScreen(frame, 'Annahan nimes!:');
  await press(page, [...'Hiekka', 'Enter']);
  await waitForScreen(frame, 'Hiekka Painolla 210');
  await page.keyboard.press('Enter');
  await frame.waitForFunction(() => document.body.dataset.state === 'ended');
  assert.equal(await frame.getAttribute('body', 'data-exit-status'), '0');
  // The list of this visit downloads (the sandbox allows downloads), and a framed page says what
  // to do where one does not.
  const [download] = await Promise.all([page.waitForEvent('download'), frame.click('#download')]);
  const chunks = [];
  for await (const chunk of await download.createReadStream()) chunks.push(chunk);
  assert.match(Buffer.concat(chunks).toString('latin1'), /\r\nHiekka Painolla 210\r\n/);
  assert.match(await frame.textContent('#status'), /kehys ei salli latauksia.*open the game in a window of its own/);
  await context.close();
});

test('a sandbox that refuses the load says why: without allow-same-origin on a server without CORS, without scripts', async () => {
  const context = await browser.newContext();
  const { frame } = await openPortal(context, portals.sites[0], 'without-cors', 'failed');
  assert.match(await frame.textContent('#start'), /Peliä ei voitu ladata.*Access-Control-Allow-Origin/);
  const page = await context.newPage();
  await page.goto(`${portals.sites[0].origin}/without-scripts.html`);
  await page.waitForFunction(() => window.frameLoaded);
  const start = await page.frames().find((f) => f !== page.mainFrame()).locator('#start');
  assert.match(await start.innerText(), /^\s*Peli tarvitsee JavaScriptin.*The game needs JavaScript/);
  await context.close();
});

test('a sandbox without allow-downloads: the game plays, and each save says that the frame may have refused it', async () => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 700 } });
  const { page, frame } = await openPortal(context, portals.sites[0], 'without-downloads');
  await clickToPlay(page, frame);
  await waitForScreen(frame, '<BUTTONII>');
  await press(page, ['Control+C', 'x']);
  await frame.waitForFunction(() => document.body.dataset.state === 'ended');
  const downloads = [];
  page.on('download', (download) => downloads.push(download.suggestedFilename()));
  for (const [button, file] of [['#download', /enkka\.dat/], ['#save-record', /pallerokamu-[\d-]+\.record/]]) {
    await frame.click(button);
    const said = await (await frame.waitForFunction((name) => new RegExp(name).test(document.getElementById('status').textContent)
      && document.getElementById('status').textContent, file.source)).jsonValue();
    assert.match(said, new RegExp(`^${file.source} annettiin selaimelle tallennettavaksi\\. .*Ellei latausta tullut, pelin kehys ei salli latauksia`), button);
    assert.match(said, /If no download came, the frame of the game does not allow downloads: open the game in a window of its own/, button);
  }
  await page.waitForTimeout(500);
  assert.deepEqual(downloads, [], 'the sandbox let a download through');
  await context.close();
});

test('a frame that allows fullscreen: the button, and the game on the whole screen', async () => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 700 } });
  const { page, frame } = await openPortal(context, portals.sites[0], 'with-fullscreen');
  await clickToPlay(page, frame);
  await frame.click('#fullscreen');
  await frame.waitForFunction(() => document.fullscreenElement === document.documentElement);
  await frame.waitForFunction(() => document.getElementById('frame').getBoundingClientRect().height > 600);
  await context.close();
});

test('two copies at two paths of one origin are two apps, each with its own offline copy', async () => {
  const profile = mkdtempSync(path.join(os.tmpdir(), 'pallerokamu-apps-'));
  const context = await launchWithProfile(profile);  // not incognito: it may install apps
  try {
    const apps = [];
    for (const folder of FOLDERS) {
      const page = await context.newPage();
      await page.goto(`${portals.game.origin}${folder}?speed=50`);
      await page.waitForFunction(() => document.body.dataset.state === 'ready');
      await page.evaluate(() => navigator.serviceWorker.ready);
      const cdp = await context.newCDPSession(page);
      assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, [], folder);
      apps.push({ id: (await cdp.send('Page.getAppId')).appId, caches: await page.evaluate(() => caches.keys()) });
    }
    assert.deepEqual(apps.map((app) => app.id), FOLDERS.map((folder) => `${portals.game.origin}${folder}`));
    assert.equal(apps[1].caches.length, 2);
    assert.ok(FOLDERS.every((folder) => apps[1].caches.some((name) => name.includes(`${portals.game.origin}${folder} `))), apps[1].caches.join());
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
});
