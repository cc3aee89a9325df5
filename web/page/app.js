// The page's core: the connection, the clock and pacing controls, the terminal, the logic
// analyser and one renderer for each device the board's state names.
import { Connection } from './connection.js';
import { createTerminal } from './terminal.js';
import { Analyser } from './analyser.js';
import { rendererFor } from './devices/registry.js';
import './devices/led.js';
import './devices/push_switch.js';
import './devices/keypad.js';
import './devices/seven_segment.js';
import './devices/serial_console.js';
import './devices/pin_probe.js';
import './devices/thermal_sensor.js';
import './devices/analog_source.js';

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

// Where each renderer's part goes: its own box on the board or among the add-on parts, or inside
// an element the page already has.
const places = { board: $('board-slots'), panel: $('parts') };
const fixedPlaces = { console: $('console-status'), pins: $('pin-choice') };
const devices = new Map(); // kind -> update(state)

function deviceUpdate(kind, state) {
  if (!devices.has(kind)) {
    const renderer = rendererFor(kind, state);
    let container = fixedPlaces[renderer.place];
    if (!container) {
      container = document.createElement('div');
      container.className = 'part';
      container.dataset.kind = kind;
      places[renderer.place].append(container);
    }
    devices.set(kind, renderer.create(container, { kind, send, connection }));
  }
  return devices.get(kind);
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
  for (const [kind, state] of Object.entries(detail.devices)) deviceUpdate(kind, state)(state);
  analyser.draw(board.cycles);
});

// A panel with a terminal for each UART that has one besides the console, once, as the first
// hello names them; its state counters go in its heading.
function addSerialPanels(ports) {
  for (const port of ports) {
    if (fixedPlaces[port.toLowerCase()]) continue;
    const section = document.createElement('section');
    section.className = 'terminal-panel';
    section.id = `serial-${port}`;
    section.setAttribute('aria-label', `serial terminal on ${port}`);
    const heading = document.createElement('h2');
    heading.textContent = `Serial terminal `;
    const small = document.createElement('small');
    small.textContent = port;
    const status = document.createElement('small');
    heading.append(small, status);
    const screen = document.createElement('div');
    screen.className = 'serial-screen';
    section.append(heading, screen);
    $('serial-panels').append(section);
    fixedPlaces[port.toLowerCase()] = status;
    createTerminal(screen, connection, port);
  }
}

connection.addEventListener('hello', ({ detail }) => {
  addSerialPanels(detail.serial_ports ?? []);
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
