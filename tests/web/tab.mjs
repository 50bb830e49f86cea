// A tab of any engine, as the cases that every engine runs drive it: a page, or a game's frame in a
// portal's page. Each engine's driver (firefox.mjs, webkit.mjs) gives these calls its own way:
//   evaluate(fn, ...args)  fn's result in the page
//   waitFor(fn, ...args)   fn's first result that is not false, asked every 100 ms or so for 30 s
//   press(keys)            each key ('Enter') or character pressed and let go, to what has the focus
//   click(x, y)            a click of the mouse at a point of the window
//   reload(), close()
// and the tab made here adds until() and screen(), which every engine waits with alike.
export function makeTab(calls) {
  const tab = {
    ...calls,
    // As waitFor; a wait that times out says what the screen showed.
    async until(condition, ...args) {
      try {
        return await calls.waitFor(condition, ...args);
      } catch (error) {
        const seen = await calls.evaluate(() => `state ${document.body.dataset.state}; the screen:\n${window.pallerokamu?.rows ?? ''}`)
          .catch((why) => `the page could not be read: ${why.message}`);
        error.message += `\n${seen}`;
        throw error;
      }
    },
    // Waits until the screen holds `text`, and gives the rows of that very look.
    async screen(text) {
      const shown = await tab.until((plain) => {
        const rows = window.pallerokamu?.rows ?? '';
        return rows.includes(plain) && rows;
      }, text);
      return shown.split('\n').map((row) => row.trimEnd());
    },
    losses: () => calls.evaluate(() => document.getElementById('losses').textContent),
  };
  return tab;
}

export const isReady = () => document.body.dataset.state === 'ready';
