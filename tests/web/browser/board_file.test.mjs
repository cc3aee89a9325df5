// A board of the user's own in the browser: dimmer_tone's board file draws its parts beside the
// LaunchPad, joined to their pins, and only the panels it has; the button works the dimmed LED,
// the buzzer and the LED lit while low.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { openBrowser, openPage, screenshot, startBoard } from './harness.mjs';

const part = (id) => `[data-part="${id}"]`;
const attribute = (page, selector, name) => page.locator(selector).first().getAttribute(name);

// Waits until the element's data attribute, as a number, is from `low` to `high`.
function waitForNumber(page, selector, name, low, high = low) {
  return page.waitForFunction(
    ([s, n, from, to]) => {
      const value = document.querySelector(s)?.dataset[n];
      return value !== undefined && Number(value) >= from && Number(value) <= to;
    },
    [selector, name, low, high],
    { polling: 20 },
  );
}

describe('a board file with an LED, a button and a buzzer', () => {
  let board;
  let browser;
  let page;
  before(async () => {
    board = await startBoard('dimmer_tone', ['--board', join(process.env.BOARDS_DIR, 'dimmer_tone.json')]);
    browser = await openBrowser();
    page = await openPage(browser.context, board.url, `.single-led${part('LAMP')}[data-brightness]`);
  });
  after(async () => {
    await browser?.close();
    assert.equal(await board?.stop(), 0);
  });

  test("the picture joins each part to its header pins, and the page has only the board's panels", async () => {
    for (const [id, pin] of [
      ['LAMP', 'PB5'],
      ['BUZZ', 'PB6'],
      ['ALARM', 'PB7'],
      ['BTN', 'PE4'],
    ]) {
      assert.equal(await page.locator(`.addon${part(id)}`).count(), 1, `${id} has its box`);
      assert.equal(await page.locator(`path.wire${part(id)}[data-pin="${pin}"]`).count(), 1, `${id} is wired to ${pin}`);
    }
    assert.match(await page.locator(`path.wire${part('BTN')} title`).textContent(), /PE4 \(J1\.5\): BTN contact/);
    assert.equal(await page.locator('svg.board-picture .pin-name', { hasText: 'PB5' }).count(), 1);
    assert.equal(await page.locator('#led').count(), 0, 'no RGB LED in this file');
    assert.equal(await page.locator('#parts .part').count(), 0, 'no keypad, display or sensor panel');
    assert.equal(await page.locator('#console-panel').isHidden(), true, 'no console');
    assert.equal(await page.locator('body').getAttribute('data-board'), 'dimmer and tone on a breadboard');
  });

  test('the PWM-dimmed LED shows dim, and the button sounds the buzzer and lights both LEDs', async () => {
    const lamp = `.single-led${part('LAMP')}`;
    const buzzer = `.buzzer${part('BUZZ')}`;
    const alarm = `.single-led${part('ALARM')}`;
    await waitForNumber(page, lamp, 'brightness', 0.15, 0.35);
    assert.equal(await attribute(page, buzzer, 'data-frequency'), '0');
    // Latched down with its "hold" box, as a person holds it.
    await page.locator(`${part('BTN')} input[type=checkbox]`).check();
    await waitForNumber(page, buzzer, 'frequency', 500);
    await waitForNumber(page, lamp, 'brightness', 1);
    await waitForNumber(page, alarm, 'brightness', 0.9, 1);
    assert.match(await page.locator(`.addon${part('BUZZ')} .caption`).textContent(), /500\.0 Hz/);
    await screenshot(page, 'board-file');
    await page.locator(`${part('BTN')} input[type=checkbox]`).uncheck();
    await waitForNumber(page, buzzer, 'frequency', 0);
    await waitForNumber(page, alarm, 'brightness', 0);
  });
});
