// A serial terminal: what a UART sends, byte for byte, and what is typed into it; the console
// on UART0, or another UART's terminal (`port`: "UART1"). It fills its panel, as many columns as
// fit, and follows the panel's size.
import { Terminal } from './vendor/xterm.mjs';
import { FitAddon } from './vendor/addon-fit.mjs';

const kBackspace = '\b';
const kDelete = '\x7f';

export function createTerminal(element, connection, port = null) {
  const terminal = new Terminal({ convertEol: false, cursorBlink: true, rows: port ? 10 : 20, scrollback: 5000 });
  const fit = new FitAddon();
  terminal.loadAddon(fit);
  terminal.open(element);
  fit.fit();
  new ResizeObserver(() => fit.fit()).observe(element);
  element.dataset.columns = String(terminal.cols);
  terminal.onResize(({ cols }) => {
    element.dataset.columns = String(cols);
  });
  // The Backspace key sends DEL; the board's consoles erase on BS, which it sends instead unless
  // boardsim was started with --backspace del.
  let backspace = kBackspace;
  terminal.onData((text) => connection.type(text.replaceAll(kDelete, backspace), port));
  // The simulator sends the bytes as a string of char codes 0-255, one per byte.
  const show = (data) => {
    const bytes = new Uint8Array(data.length);
    for (let i = 0; i < bytes.length; ++i) bytes[i] = data.charCodeAt(i);
    terminal.write(bytes);
  };
  if (port)
    connection.addEventListener('serial', ({ detail }) => {
      if (detail.uart === port) show(detail.data);
    });
  else connection.addEventListener('console', ({ detail }) => show(detail.data));
  connection.addEventListener('reset', () => terminal.reset());
  connection.addEventListener('hello', ({ detail }) => {
    terminal.reset();
    backspace = detail.backspace === 'del' ? kDelete : kBackspace;
  });
  return terminal;
}
