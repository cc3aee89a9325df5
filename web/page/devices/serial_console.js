// The terminal on the console's UART, and each other UART's in a panel of its own: how much it
// received, how many frames arrived broken, and how many typed bytes the UART lost (its receive
// FIFO full).
import { createTerminal } from '../terminal.js';
import { memberOf, register } from './registry.js';

register('serial-console', {
  place: 'console',
  create(container) {
    const received = document.createElement('span');
    const errors = document.createElement('span');
    const lost = document.createElement('span');
    lost.id = 'console-lost';
    lost.className = 'lost';
    container.append(received, errors, lost);
    return (members) => {
      received.textContent = `${members.console_bytes} bytes received`;
      errors.textContent = members.console_errors ? `, ${members.console_errors} frames with errors` : '';
      lost.dataset.count = String(members.console_lost);
      lost.textContent = members.console_lost
        ? `, ${members.console_lost} typed bytes lost (receive FIFO full; try a delay per character)`
        : '';
    };
  },
});

// Another UART's terminal (its part's id names the UART: "UART1"), below the console, with its
// counters in its heading.
register('serial-terminal', {
  place: 'serial',
  create(container, { part, connection }) {
    const port = part.id;
    const section = document.createElement('section');
    section.className = 'terminal-panel';
    section.id = `serial-${port}`;
    section.setAttribute('aria-label', `serial terminal on ${port}`);
    const heading = document.createElement('h2');
    heading.textContent = 'Serial terminal ';
    const name = document.createElement('small');
    name.textContent = port;
    const status = document.createElement('small');
    heading.append(name, status);
    const screen = document.createElement('div');
    screen.className = 'serial-screen';
    section.append(heading, screen);
    container.append(section);
    createTerminal(screen, connection, port);
    const member = memberOf(part);
    return (members) => {
      const errors = members[`${member}_errors`];
      const lost = members[`${member}_lost`];
      status.textContent =
        ` ${members[`${member}_bytes`]} bytes received` +
        (errors ? `, ${errors} frames with errors` : '') +
        (lost ? `, ${lost} typed bytes lost (receive FIFO full)` : '');
    };
  },
});
