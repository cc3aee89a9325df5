// The page around the board's parts: no missing files, the pace figure, a terminal as wide as
// its panel, and the logic analyser's pin names and time axis.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { openBrowser, openPage, screenshot, startBoard, waitForTerminal, waitSimulated } from './harness.mjs';

const rateText = (page) => page.locator('#rate').textContent();

describe('the page', () => {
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

  test('every file the page asks for is there, the favicon included', async () => {
    const missing = [];
    const page = await browser.context.newPage();
    page.on('response', (response) => {
      if (response.status() >= 400) missing.push(`${response.status()} ${response.url()}`);
    });
    await page.goto(board.url);
    await page.waitForSelector('#led[data-colour]');
    await waitSimulated(page, 200);
    assert.deepEqual(missing, []);
    const icon = await page.evaluate(() => fetch(document.querySelector('link[rel=icon]').href).then((r) => r.status));
    assert.equal(icon, 200);
    await page.close();
  });

  test('the pace shows no figure until one is measured, after a speed change, or without the server', async () => {
    const page = await browser.context.newPage();
    const shown = [];
    await page.exposeFunction('recordRate', (text) => shown.push(text));
    await page.addInitScript(() => {
      new MutationObserver(() => window.recordRate(document.querySelector('#rate').textContent)).observe(document, {
        subtree: true,
        childList: true,
        characterData: true,
      });
    });
    await page.goto(board.url);
    await page.waitForFunction(() => /× real time/.test(document.querySelector('#rate').textContent));
    // A page that joins a running board gets its pace at once; none shows a pace never measured.
    assert.ok(!shown.some((text) => text.startsWith('0.00')), `shown: ${shown.join(' | ')}`);

    await page.selectOption('#speed', '2');
    assert.equal(await rateText(page), '–', 'the old figure goes at once');
    await page.waitForFunction(() => /× real time/.test(document.querySelector('#rate').textContent));
    const figure = Number.parseFloat(await rateText(page));
    assert.ok(figure > 1.2, `at 2× the host reaches ${figure}`);
    await page.selectOption('#speed', '1');
    await page.close();
  });

  test('the terminal fills its panel: thermal rows of 192 characters fit unwrapped', async () => {
    const page = await openPage(browser.context, board.url);
    await page.setViewportSize({ width: 2000, height: 1000 });
    await page.waitForFunction(() => Number(document.querySelector('#terminal').dataset.columns) >= 192);
    await waitForTerminal(page, '00');
    const widths = await page.evaluate(() => ({
      rows: Math.max(...[...document.querySelectorAll('#terminal .xterm-rows > div')].map((r) => r.scrollWidth)),
      panel: document.querySelector('#terminal').clientWidth,
    }));
    assert.ok(widths.rows <= widths.panel, `rows ${widths.rows} px in a panel of ${widths.panel} px`);
    // A narrower window gives fewer columns.
    await page.setViewportSize({ width: 900, height: 1000 });
    await page.waitForFunction(() => Number(document.querySelector('#terminal').dataset.columns) < 120);
    assert.ok(Number(await page.locator('#terminal').getAttribute('data-columns')) > 80, 'wider than 80 at 900 px');
    await page.close();
  });

  test('the logic analyser names each pin by what it is joined to, over a time axis', async () => {
    const page = await openPage(browser.context, board.url);
    assert.equal(await page.locator('#pin-choice option[value="41"]').textContent(), 'PF1 RGB LED red');
    assert.equal(await page.locator('#pin-choice option[value="44"]').textContent(), 'PF4 SW1');
    await page.selectOption('#pin-choice', '44');
    await page.click('#pin-add');
    await page.selectOption('#pin-choice', '24');
    await page.click('#pin-add');
    assert.deepEqual(await page.locator('#pin-list .pin-chip').allTextContents(), [
      'PF4 SW1 ×',
      'PD0 sensor scl ×',
    ]);
    await page.waitForFunction(() => /\d s/.test(document.querySelector('#traces').dataset.ticks ?? ''));
    const ticks = (await page.locator('#traces').getAttribute('data-ticks')).split(' s').filter(Boolean);
    assert.ok(ticks.length >= 3, `ticks: ${ticks}`);
    // The sensor's bus clocks its bytes out on PD0: hundreds of edges in the window.
    await page.waitForFunction(() => Number(document.querySelector('#traces').dataset.changes?.split(' ')[1]) > 200);
    await page.selectOption('#window', '0.01');
    await page.waitForFunction(() => /\.\d{3} s/.test(document.querySelector('#traces').dataset.ticks));
    await screenshot(page, 'thermal-analyser');
    await page.close();
  });

  // Last: the server goes.
  test('without the server the pace shows no figure', async () => {
    const page = await openPage(browser.context, board.url);
    await page.waitForFunction(() => /× real time/.test(document.querySelector('#rate').textContent));
    assert.equal(await board.stop(), 0);
    await page.waitForFunction(() => document.querySelector('#connection').dataset.state === 'disconnected');
    assert.equal(await rateText(page), '–');
    await page.close();
  });
});
