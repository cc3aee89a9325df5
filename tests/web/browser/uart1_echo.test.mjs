// uart1_echo in the browser: a terminal of its own for UART1, next to the console, that shows the
// greeting and gets back what is typed into it, while the console stays empty.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { kTimeoutMs, openBrowser, screenshot, startBoard, terminalText } from './harness.mjs';

const uart1Rows = (page) => page.locator('#serial-UART1 .xterm-rows').innerText();

function waitForUart1(page, text) {
  return page.waitForFunction(
    (t) => document.querySelector('#serial-UART1 .xterm-rows')?.innerText.includes(t),
    text,
    { timeout: kTimeoutMs, polling: 50 },
  );
}

describe('uart1_echo', () => {
  let board;
  let browser;
  let page;
  const folder = mkdtempSync(join(tmpdir(), 'boardsim-uart1-'));
  before(async () => {
    board = await startBoard('uart1_echo', ['--serial', `UART1=file:${join(folder, 'uart1.txt')}`]);
    browser = await openBrowser();
    page = await browser.context.newPage();
    await page.goto(board.url);
    // The terminal draws its rows only while it is in view; its panel is below the board's.
    await page.locator('#serial-UART1').scrollIntoViewIfNeeded();
    await waitForUart1(page, 'uart1 echo ready');
  });
  after(async () => {
    await browser?.close();
    assert.equal(await board?.stop(), 0);
    rmSync(folder, { recursive: true, force: true });
  });

  test('text typed in the UART1 terminal comes back there, and not on the console', async () => {
    await page.click('#serial-UART1 .serial-screen');
    await page.keyboard.type('over uart one');
    await waitForUart1(page, 'over uart one');
    await page.waitForFunction(
      () => document.querySelector('#serial-UART1 h2')?.textContent.includes('bytes received'),
      null,
      { timeout: kTimeoutMs, polling: 50 },
    );
    assert.equal((await terminalText(page)).trim(), '');
    assert.match(await uart1Rows(page), /uart1 echo ready/);
    await screenshot(page, 'uart1-echo');
  });
});
