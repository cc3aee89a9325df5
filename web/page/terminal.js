// The serial terminal: what UART0 sends, byte for byte, and what is typed into it.
import { Terminal } from './vendor/xterm.mjs';

export function createTerminal(element, connection) {
  const terminal = new Terminal({ convertEol: false, cursorBlink: true, rows: 20, cols: 80, scrollback: 5000 });
  terminal.open(element);
  terminal.onData((text) => connection.type(text));
  // The simulator sends the bytes as a string of char codes 0-255, one per byte.
  connection.addEventListener('console', ({ detail }) => {
    const bytes = new Uint8Array(detail.data.length);
    for (let i = 0; i < bytes.length; ++i) bytes[i] = detail.data.charCodeAt(i);
    terminal.write(bytes);
  });
  connection.addEventListener('reset', () => terminal.reset());
  connection.addEventListener('hello', () => terminal.reset());
  return terminal;
}
