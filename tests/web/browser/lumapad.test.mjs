// lumapad in the browser: a command typed in the terminal, and the keypad clicked and typed.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import {
  hold,
  ledColour,
  openBrowser,
  openPage,
  screenshot,
  startBoard,
  terminalText,
  waitForDigits,
  waitForLed,
  waitForTerminal,
  waitSimulated,
} from './harness.mjs';

const kKeyHold = 300; // ms a keypad key is held down
const kBlinkCycle = 2500; // ms: a blink's two halves and then some

describe('lumapad', () => {
  let board;
  let browser;
  let page;
  before(async () => {
    board = await startBoard('lumapad');
    browser = await openBrowser();
    page = await openPage(browser.context, board.url);
    await waitForTerminal(page, '>');
  });
  after(async () => {
    await browser?.close();
    assert.equal(await board?.stop(), 0);
  });

  test('color red typed in the terminal: the echo, the red LED and the display', async () => {
    await page.click('#terminal');
    await page.keyboard.type('color red');
    await page.keyboard.press('Enter');
    await waitForTerminal(page, 'color red');
    await waitForLed(page, 'red');
    // The counter's tens and units, a 0 and the colour code 4.
    await waitForDigits(page, /^\d\d04$/);
    assert.match(await terminalText(page), /color red/);
    await screenshot(page, 'lumapad-red');
  });

  test('keypad key 2 clicked stops and typed on the keyboard starts again', async () => {
    await hold(page, '[data-key="2"]', kKeyHold);
    await waitForDigits(page, /^0000$/);
    await waitSimulated(page, kBlinkCycle);
    assert.equal(await ledColour(page), 'off');
    // The keyboard reaches the keypad while the terminal does not have the focus.
    await page.click('h1');
    await page.keyboard.down('2');
    await waitSimulated(page, kKeyHold);
    await page.keyboard.up('2');
    await waitForDigits(page, /^0101$/);
    await waitForLed(page, 'green');
    await screenshot(page, 'lumapad-keypad');
  });
});
