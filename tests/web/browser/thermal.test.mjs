// thermal in the browser: the hot spot dragged and warmed or cooled with the wheel on the
// heatmap, and the LED following the scene once the threshold is calibrated.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { openBrowser, openPage, screenshot, startBoard, waitForLed } from './harness.mjs';

// The twenty-first frame, about 22 s after reset, calibrates the threshold: at ten times real
// time that is a few seconds on an idle host, and the wait allows for one far below that pace.
const kSpeed = '10';
const kCalibratedMs = 180000;
const kNotches = 15; // of 2 C each: the hot spot from 35 C to well below the room's 25 C

// The hot spot as the heatmap last drew it from the sensor's state.
const hotspotAt = (page, position) =>
  page.waitForFunction((p) => document.querySelector('#heatmap').dataset.hotspot === p, position, { polling: 50 });
const hotspotBelow = (page, celsius) =>
  page.waitForFunction((c) => Number(document.querySelector('#heatmap').dataset.celsius) < c, celsius, {
    polling: 50,
  });
const hotspotAbove = (page, celsius) =>
  page.waitForFunction((c) => Number(document.querySelector('#heatmap').dataset.celsius) > c, celsius, {
    polling: 50,
  });

describe('thermal', () => {
  let board;
  let browser;
  before(async () => {
    board = await startBoard('thermal');
    browser = await openBrowser();
  });
  after(async () => {
    await browser?.close();
    assert.equal(await board?.stop(), 0);
  });

  test('the hot spot moved, cooled and warmed on the heatmap: the LED follows after calibration', async () => {
    const page = await openPage(browser.context, board.url);
    await page.selectOption('#speed', kSpeed);
    await page.waitForSelector('#heatmap');
    // Red until the calibration, then green for the same scene.
    await waitForLed(page, 'green', kCalibratedMs);

    const box = await page.locator('#heatmap').boundingBox();
    const at = (row, column) => [box.x + ((column + 0.5) / 32) * box.width, box.y + ((row + 0.5) / 24) * box.height];
    // The heatmap shows what the sensor measures: the room at 25 C, the hot spot at 35 C.
    await page.waitForFunction(() => document.querySelector('#heatmap').dataset.hottest !== undefined);
    const measured = await page.locator('#heatmap').evaluate((c) => ({ ...c.dataset }));
    assert.ok(Math.abs(Number(measured.coldest) - 25) < 1, `coldest ${measured.coldest}`);
    assert.ok(Math.abs(Number(measured.hottest) - 35) < 1, `hottest ${measured.hottest}`);
    const [row, column] = measured.hottestAt.split(',').map(Number);
    assert.ok(Math.hypot(row - 12, column - 16) <= 4, `hottest pixel at ${measured.hottestAt}`);
    assert.match(await page.locator('#heatmap-low').textContent(), /^25\.\d °C$/);

    await page.mouse.move(...at(12, 16));
    await page.mouse.down();
    await page.mouse.move(...at(6, 8), { steps: 5 });
    await page.mouse.up();
    await hotspotAt(page, '6,8');

    for (let n = 0; n < kNotches; ++n) await page.mouse.wheel(0, 100);
    await hotspotBelow(page, 10);
    await waitForLed(page, 'red');
    await screenshot(page, 'thermal-cooled');

    for (let n = 0; n < 2 * kNotches; ++n) await page.mouse.wheel(0, -100);
    await hotspotAbove(page, 40);
    await waitForLed(page, 'green');
    await screenshot(page, 'thermal-warmed');
    await page.close();
  });
});
