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

// Text pasted into the terminal, as the browser hands a paste to it: all at once.
async function paste(page, text) {
  await page.click('#terminal');
  await page.locator('#terminal textarea').evaluate((area, t) => {
    const data = new DataTransfer();
    data.setData('text/plain', t);
    area.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
}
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

  test('Backspace in the terminal erases on the board', async () => {
    await page.click('#terminal');
    await page.keyboard.type('color rex');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('d');
    await page.keyboard.press('Enter');
    await waitForTerminal(page, 'color red');
    await waitForLed(page, 'red');
    assert.doesNotMatch(await terminalText(page), /Command Help/);
  });

  test('a paste too fast for the firmware shows its lost bytes; a delay per character keeps them', async () => {
    const lost = async () => Number(await page.locator('#console-lost').getAttribute('data-count'));
    await paste(page, 'color green\rcolor blue\rcolor cyan\r');
    await page.waitForFunction(() => Number(document.querySelector('#console-lost').dataset.count) > 0);
    assert.match(await page.locator('#console-lost').textContent(), /typed bytes lost/);
    const before = await lost();
    await page.selectOption('#char-delay', '10');
    await paste(page, 'color green\rcolor blue\rcolor yellow\r');
    await waitForLed(page, 'yellow');
    assert.equal(await lost(), before);
    await page.selectOption('#char-delay', '0');
  });

  test('a click as short as the browser makes it still reaches the keypad', async () => {
    await waitForDigits(page, /^\d\d0\d$/);
    // Press and release in one go, as a quick click sends them.
    await page.locator('[data-key="2"]').evaluate((key) => {
      key.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, pointerId: 1 }));
      key.dispatchEvent(new PointerEvent('pointerup', { bubbles: true, pointerId: 1 }));
    });
    await waitForDigits(page, /^0000$/);
    await hold(page, '[data-key="2"]', kKeyHold);
    await waitForDigits(page, /^0101$/);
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
