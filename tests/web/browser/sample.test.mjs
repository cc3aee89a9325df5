// sample in the browser: SW1 steps the LED colour, the reset button restarts the board, and two
// pages show one board that runs on when a page closes.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import {
  hold,
  ledColour,
  ledShowsWithin,
  openBrowser,
  openPage,
  screenshot,
  simulatedCycles,
  startBoard,
  waitForLed,
  waitSimulated,
} from './harness.mjs';

const kClick = 150; // ms SW1 is held down
const kLongestDark = 2500; // ms: a blink's dark half and then some

// Presses the board's reset button and waits until the page has seen the reset.
async function reset(page) {
  const before = Number((await page.locator('body').getAttribute('data-resets')) ?? 0);
  await page.click('#reset');
  await page.waitForFunction((n) => Number(document.body.dataset.resets ?? 0) > n, before);
}

describe('sample', () => {
  let board;
  let browser;
  before(async () => {
    board = await startBoard('sample');
    browser = await openBrowser();
  });
  after(async () => {
    await browser?.close();
    assert.equal(await board?.stop(), 0);
  });

  test('clicking SW1 until the LED is green', async () => {
    const page = await openPage(browser.context, board.url);
    let green = false;
    for (let click = 0; click < 8 && !green; ++click) {
      await hold(page, '#sw1', kClick);
      green = await ledShowsWithin(page, 'green', kLongestDark);
    }
    assert.ok(green, 'the LED never showed green');
    await screenshot(page, 'sample-green');
    await page.close();
  });

  test('the reset button restarts the board dark', async () => {
    const page = await openPage(browser.context, board.url);
    await reset(page);
    // sample stays dark until SW1 is first released, and then starts from green again.
    await waitSimulated(page, kLongestDark);
    assert.equal(await ledColour(page), 'off');
    await hold(page, '#sw1', kClick);
    await waitForLed(page, 'green');
    await screenshot(page, 'sample-reset');
    await page.close();
  });

  test('two pages see one board, which runs on when one closes', async () => {
    const first = await openPage(browser.context, board.url);
    const second = await openPage(browser.context, board.url);
    await reset(first);
    await hold(first, '#sw1', kClick);
    // What one page pressed, the other sees: both follow the same LED.
    await waitForLed(second, 'green');
    await second.waitForFunction(() => document.querySelector('#sw1').dataset.pressed === 'false');
    const [a, b] = [await simulatedCycles(first), await simulatedCycles(second)];
    assert.ok(Math.abs(a - b) < 16e6, `the pages' clocks differ by ${Math.abs(a - b)} cycles`);
    await first.close();
    const closedAt = await simulatedCycles(second);
    await second.waitForFunction(
      (cycles) => Number(document.querySelector('#sim-time').dataset.cycles) > cycles + 8e6,
      closedAt,
    );
    await screenshot(second, 'sample-second-page');
    await second.close();
  });
});
