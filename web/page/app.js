// The page's core: the connection, the clock and pacing controls, the board as its file has it
// (the picture, and one renderer for each of its parts), the terminal, the logic analyser.
import { Connection } from './connection.js';
import { createTerminal } from './terminal.js';
import { Analyser } from './analyser.js';
import { drawBoard } from './board_view.js';
import { rendererFor } from './devices/registry.js';
import './devices/rgb_led.js';
import './devices/push_switch.js';
import './devices/single_led.js';
import './devices/buzzer.js';
import './devices/keypad.js';
import './devices/seven_segment.js';
import './devices/serial_console.js';
import './devices/pin_probe.js';
import './devices/thermal_sensor.js';
import './devices/analog_source.js';
import './devices/lcd.js';
import './devices/leds.js';

const $ = (id) => document.getElementById(id);
const connection = new Connection(`ws://${location.host}/ws`);
const send = (command) => connection.send(command);

createTerminal($('terminal'), connection);
const analyser = new Analyser(connection, {
  canvas: $('traces'),
  window: $('window'),
  choice: $('pin-choice'),
  add: $('pin-add'),
  list: $('pin-list'),
});

// Each part's update by its id, built from the board's description in the first hello (again
// only when another board answers).
const parts = new Map();
let shownBoard = '';

function buildBoard(board) {
  const description = JSON.stringify(board);
  if (description === shownBoard) return;
  shownBoard = description;
  parts.clear();
  $('parts').replaceChildren();
  $('console-status').replaceChildren();
  $('serial-panels').replaceChildren();
  const slotOf = drawBoard($('board'), board, (part) => rendererFor(part.type).place);
  const fixed = { console: $('console-status'), pins: $('pin-choice'), serial: $('serial-panels') };
  for (const part of board.parts) {
    const renderer = rendererFor(part.type);
    let container = fixed[renderer.place] ?? slotOf(part);
    if (renderer.place === 'panel') {
      container = document.createElement('div');
      container.className = 'part';
      container.dataset.part = part.id;
      container.dataset.type = part.type;
      $('parts').append(container);
    }
    if (!container) continue;
    const update = renderer.create(container, { part, send, connection });
    const panel = renderer.place === 'panel' ? container : null;
    parts.set(part.id, (members) => {
      // A panel is also known by its first member of the state ("keypad", "pot1").
      if (panel && !panel.dataset.kind) panel.dataset.kind = Object.keys(members)[0] ?? '';
      update(members);
    });
  }
  // A board with no panels gives its picture the whole width.
  document.querySelector('main').classList.toggle('no-panels', $('parts').childElementCount === 0);
  const serial = board.parts.find((part) => part.type === 'serial-console');
  $('console-panel').hidden = !serial;
  if (serial) $('console-pins').textContent = `${serial.pins.tx} and ${serial.pins.rx}`;
  document.body.dataset.board = board.name;
  $('board-name').textContent = board.name ? `${board.name}:` : '';
}

function showCore(board) {
  const crashed = board.locked_up || board.in_fault_handler;
  $('core').textContent = crashed
    ? `CRASHED ${board.locked_up ? 'locked up: ' + board.lockup_cause : 'in a fault handler'} at ${board.pc} in ${board.function}`
    : `pc ${board.pc} in ${board.function}`;
  $('core').classList.toggle('crashed', crashed);
}

let paused = false;
let wantedSpeed = null; // a speed asked for that the state does not show yet
connection.addEventListener('state', ({ detail }) => {
  const { board } = detail;
  $('sim-time').textContent = `${board.time_s.toFixed(3)} s`;
  $('sim-time').dataset.cycles = String(board.cycles);
  $('sim-time').dataset.seconds = String(board.time_s);
  // No figure until the server has measured one since the start, a pause or a speed change.
  if (wantedSpeed !== null && String(detail.speed ?? 'fast') === wantedSpeed) wantedSpeed = null;
  const rate = wantedSpeed === null ? detail.rate : null;
  $('rate').textContent = detail.paused ? 'paused' : rate === null ? '–' : `${rate.toFixed(2)}× real time`;
  paused = detail.paused;
  $('pause').textContent = paused ? 'Resume' : 'Pause';
  if (wantedSpeed === null) $('speed').value = detail.speed === null ? 'fast' : String(detail.speed);
  showCore(board);
  for (const [id, members] of Object.entries(detail.parts)) parts.get(id)?.(members);
  analyser.draw(board.time_s * 1e9);
});

connection.addEventListener('hello', ({ detail }) => {
  buildBoard(detail.board);
  $('image').textContent = detail.image;
  document.title = `boardsim: ${detail.image}`;
  const delay = String(detail.char_delay_ms);
  if (![...$('char-delay').options].some((o) => o.value === delay)) $('char-delay').add(new Option(`${delay} ms`, delay));
  $('char-delay').value = delay;
});
// How many resets this page has seen, for whoever watches the page.
connection.addEventListener('reset', () => {
  document.body.dataset.resets = String(Number(document.body.dataset.resets ?? 0) + 1);
});
connection.addEventListener('notice', ({ detail }) => {
  $('notice').textContent = detail.text;
});
connection.addEventListener('status', ({ detail }) => {
  $('connection').textContent = detail;
  $('connection').dataset.state = detail;
  // Nothing runs the board for this page while it is not connected.
  if (detail !== 'connected') $('rate').textContent = '–';
});

$('pause').addEventListener('click', () => send(paused ? 'resume' : 'pause'));
$('reset').addEventListener('click', () => send('step reset'));
$('speed').addEventListener('change', () => {
  wantedSpeed = $('speed').value;
  $('rate').textContent = '–';
  send(`speed ${wantedSpeed}`);
});
$('char-delay').addEventListener('change', () => send(`delay ${$('char-delay').value}`));
