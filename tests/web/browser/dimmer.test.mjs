// dimmer in the browser: the potentiometer's slider turns it, the program prints the reading on
// the terminal, and the slider follows the board.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { openBrowser, openPage, screenshot, startBoard, waitForTerminal } from './harness.mjs';

describe('dimmer', () => {
  let board;
  let browser;
  before(async () => {
    board = await startBoard('dimmer', ['--analog']);
    browser = await openBrowser();
  });
  after(async () => {
    await browser?.close();
    assert.equal(await board?.stop(), 0);
  });

  test('the slider turns the potentiometer and the reading is printed', async () => {
    const page = await openPage(browser.context, board.url);
    await waitForTerminal(page, 'reading 0, duty 0%');
    await page.locator('#pot1-slider').fill('40');
    await waitForTerminal(page, 'reading 1638, duty 40%');
    await page.waitForFunction(() => document.querySelector('.analog-part[data-kind="pot1"]')?.dataset.percent === '40');
    assert.match(await page.locator('.analog-part[data-kind="pot1"] .caption').innerText(), /40\.0% · 1\.320 V/);
    await screenshot(page, 'dimmer');
    await page.close();
  });
});
