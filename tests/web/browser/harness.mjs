// What every browser test needs: a boardsim serving one image's page on a free loopback port,
// Debian's Chromium driven by playwright-core in a fresh profile, and screenshots kept under the
// build tree.
import { spawn } from 'node:child_process';
import { accessSync, constants, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';

const require = createRequire(join(process.env.WEB_NODE_MODULES, '/'));
const { chromium } = require('playwright-core');

// Bounds on waits for what does happen, so only a failing test waits them out: a loaded host may
// run the board well below real time, so what the board does is waited for in its own time.
const kStartTimeoutMs = 60000;
export const kTimeoutMs = 60000;

function findOnPath(name) {
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    try {
      accessSync(join(dir, name), constants.X_OK);
      return join(dir, name);
    } catch {}
  }
  throw new Error(`${name} is not on PATH (tools/install-deps.sh installs it)`);
}

// boardsim --web on a port of its choosing, with `options` before the image; resolves once it
// prints the page's address.
export function startBoard(image, options = []) {
  const args = ['--web', '127.0.0.1:0', ...options, join(process.env.FIRMWARE_DIR, `${image}.elf`)];
  const child = spawn(process.env.BOARDSIM, args, {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('boardsim printed no address')), kStartTimeoutMs);
    let output = '';
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const found = output.match(/http:\/\/\S+/);
      if (!found) return;
      clearTimeout(timer);
      let stopping = false;
      // A board that ends before the test stops it is told, so a page that cannot connect has its cause.
      child.once('exit', (code, signal) => {
        if (!stopping) console.error(`boardsim ${image} ended on its own: exit code ${code}, signal ${signal}`);
      });
      resolve({
        url: found[0],
        process: child,
        stop: () =>
          new Promise((done) => {
            stopping = true;
            if (child.exitCode !== null) return done(child.exitCode);
            child.once('exit', (code) => done(code));
            child.kill('SIGTERM');
          }),
      });
    });
    child.once('exit', (code) => reject(new Error(`boardsim exited with ${code} before serving`)));
  });
}

export async function openBrowser() {
  const profile = mkdtempSync(join(tmpdir(), 'boardsim-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findOnPath('chromium'),
    headless: true,
    // Chromium's sandbox cannot start as root; anyone else keeps it.
    chromiumSandbox: process.getuid?.() !== 0,
    viewport: { width: 1280, height: 1000 },
    args: [
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
  context.setDefaultTimeout(kTimeoutMs);
  return {
    context,
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A page of the board, once it has its first state: the RGB LED drawn, or what `ready` selects
// on a board without one.
export async function openPage(context, url, ready = '#led[data-colour]') {
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForSelector(ready, { timeout: kTimeoutMs });
  return page;
}

export async function screenshot(page, name) {
  mkdirSync(process.env.SCREENSHOT_DIR, { recursive: true });
  await page.screenshot({ path: join(process.env.SCREENSHOT_DIR, `${name}.png`), fullPage: true });
}

export const terminalText = (page) => page.locator('#terminal .xterm-rows').innerText();

export const ledColour = (page) => page.locator('#led').getAttribute('data-colour');

// Waits until the LED shows `colour`, checked as often as the page updates.
export function waitForLed(page, colour, timeout = kTimeoutMs) {
  return page.waitForFunction((c) => document.querySelector('#led')?.dataset.colour === c, colour, {
    timeout,
    polling: 10,
  });
}

export function waitForDigits(page, pattern, timeout = kTimeoutMs) {
  return page.waitForFunction(
    (source) => new RegExp(source).test(document.querySelector('#display')?.dataset.digits ?? ''),
    pattern.source,
    { timeout, polling: 20 },
  );
}

export function waitForTerminal(page, text, timeout = kTimeoutMs) {
  return page.waitForFunction(
    (t) => document.querySelector('#terminal .xterm-rows')?.innerText.includes(t),
    text,
    { timeout, polling: 50 },
  );
}

export const simulatedCycles = async (page) => Number(await page.locator('#sim-time').getAttribute('data-cycles'));
const simulatedSeconds = async (page) => Number(await page.locator('#sim-time').getAttribute('data-seconds'));

// Waits until `ms` of the board's time have passed, whatever pace the host keeps.
export async function waitSimulated(page, ms) {
  const until = (await simulatedSeconds(page)) + ms / 1000;
  await page.waitForFunction((s) => Number(document.querySelector('#sim-time').dataset.seconds) >= s, until, {
    polling: 10,
  });
}

// Whether the LED shows `colour` within `ms` of the board's time.
export async function ledShowsWithin(page, colour, ms) {
  const until = (await simulatedSeconds(page)) + ms / 1000;
  await page.waitForFunction(
    ([c, s]) =>
      document.querySelector('#led')?.dataset.colour === c ||
      Number(document.querySelector('#sim-time').dataset.seconds) >= s,
    [colour, until],
    { polling: 10 },
  );
  return (await ledColour(page)) === colour;
}

// A press of `ms` of the board's time on an element, as a person holds a button down.
export async function hold(page, selector, ms) {
  // The mouse works in the viewport: the element must be in it, wherever the page was scrolled to.
  await page.locator(selector).scrollIntoViewIfNeeded();
  const box = await page.locator(selector).boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await waitSimulated(page, ms);
  await page.mouse.up();
}
