// The thread demonstration in the browser: three threads take turns, each toggling its own LED
// colour bit and writing in its own console column.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { kTimeoutMs, ledColour, openBrowser, openPage, screenshot, startBoard, waitForTerminal } from './harness.mjs';

describe('threads', () => {
  let board;
  let browser;
  let page;
  before(async () => {
    board = await startBoard('threads');
    browser = await openBrowser();
    page = await openPage(browser.context, board.url);
  });
  after(async () => {
    await browser?.close();
    assert.equal(await board?.stop(), 0);
  });

  test('the LED shows the threads taking turns and every column fills', async () => {
    await waitForTerminal(page, 'take turns');
    const seen = new Set();
    const deadline = Date.now() + kTimeoutMs;
    while (seen.size < 3 && Date.now() < deadline) {
      seen.add(await ledColour(page));
      await page.waitForTimeout(20);
    }
    assert.ok(seen.size >= 3, `the LED showed only ${[...seen].join(', ')}`);
    // Each thread logs in its own column: an entry starts at column 0, 10 and 20 of some line.
    await page.waitForFunction(
      () => {
        const lines = document.querySelector('#terminal .xterm-rows')?.innerText.split('\n') ?? [];
        return [0, 10, 20].every((column) => lines.some((l) => /^(on|off) /.test(l.slice(column))));
      },
      null,
      { timeout: kTimeoutMs, polling: 50 },
    );
    await screenshot(page, 'threads');
  });
});
