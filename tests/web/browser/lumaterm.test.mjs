// lumaterm in the browser: a colour command typed in the terminal lights the LED, and a line with
// neither command is refused with the help text.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { openBrowser, openPage, screenshot, startBoard, terminalText, waitForLed, waitForTerminal } from './harness.mjs';

describe('lumaterm', () => {
  let board;
  let browser;
  let page;
  before(async () => {
    board = await startBoard('lumaterm');
    browser = await openBrowser();
    page = await openPage(browser.context, board.url);
    await waitForTerminal(page, '>');
  });
  after(async () => {
    await browser?.close();
    assert.equal(await board?.stop(), 0);
  });

  test('color blue typed in the terminal: the echo and the blue LED', async () => {
    await page.click('#terminal');
    await page.keyboard.type('color blue');
    await page.keyboard.press('Enter');
    await waitForTerminal(page, 'color blue');
    await waitForLed(page, 'blue');
    await screenshot(page, 'lumaterm-blue');
  });

  test('a line with neither command gets the notice and the help text again', async () => {
    const helpBefore = (await terminalText(page)).split('COLOR = {').length;
    await page.click('#terminal');
    await page.keyboard.type('hello');
    await page.keyboard.press('Enter');
    await page.waitForFunction(
      (n) => document.querySelector('#terminal .xterm-rows')?.innerText.split('COLOR = {').length > n,
      helpBefore,
      { polling: 50 },
    );
    await screenshot(page, 'lumaterm-refused');
  });

  test('typed input beyond what the board can take is dropped, and the page told', async () => {
    // A page of its own that types 400 kB at once: the board takes about 11.5 kB a second.
    const notice = await page.evaluate(
      () =>
        new Promise((resolve) => {
          const socket = new WebSocket(`ws://${location.host}/ws`);
          socket.addEventListener('open', () => {
            for (let i = 0; i < 100; ++i) socket.send('type ' + 'x'.repeat(4000));
          });
          socket.addEventListener('message', (event) => {
            const message = JSON.parse(event.data);
            if (message.type === 'notice') resolve(message.text);
          });
          setTimeout(() => resolve('no notice'), 20000);
        }),
    );
    assert.match(notice, /^typed input dropped/);
  });
});
