// The terminal on the console's UART: how much it received, how many frames arrived broken, and
// how many typed bytes the UART lost (its receive FIFO full).
import { register } from './registry.js';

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
