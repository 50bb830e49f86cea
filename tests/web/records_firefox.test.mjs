// Recorded games in Debian's Firefox ESR (puppeteer-core over WebDriver BiDi): a whole game of
// thirty menus with a name of ä and ö, and a game recorded on a terminal, each carried in a link,
// replay to the sim's pictures and tones.
import { after, before, test } from 'node:test';
import puppeteer from 'puppeteer-core';
import { serve } from './browser.mjs';
import { SPEED, checkReplay, recordText, untilEnded, watchTheBridge } from './records.mjs';

let server;
let browser;
before(async () => {
  server = await serve();
  browser = await puppeteer.launch({
    browser: 'firefox', protocol: 'webDriverBiDi', headless: true,
    executablePath: process.env.PALLEROKAMU_FIREFOX || '/usr/bin/firefox-esr',
  });
});
after(async () => {
  await browser?.close();
  server?.close();
});

test('Firefox: records of the sim and of the terminal replay from their links to the sim\'s pictures and tones', async () => {
  for (const name of ['thirty_menus', 'terminal_wrong_key_and_arrow']) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(`${server.url}index.html?speed=${SPEED}#record=${encodeURIComponent(recordText(name))}`);
    await page.waitForFunction(() => document.body.dataset.state === 'ready');
    await page.evaluate(watchTheBridge);
    await page.keyboard.press('Space');
    checkReplay(name, await untilEnded(page));
    await context.close();
  }
});
