// The terminal on UART0: how much it received, how many frames arrived broken, and how many
// typed bytes the UART lost (its receive FIFO full).
import { register } from './registry.js';

function counter(describe) {
  return {
    place: 'console',
    create(container) {
      const span = document.createElement('span');
      container.append(span);
      return (count) => {
        span.textContent = describe(count);
      };
    },
  };
}

register('console_bytes', counter((n) => `${n} bytes received`));
register('console_errors', counter((n) => (n ? `, ${n} frames with errors` : '')));
register('console_lost', {
  place: 'console',
  create(container) {
    const span = document.createElement('span');
    span.id = 'console-lost';
    span.className = 'lost';
    container.append(span);
    return (count) => {
      span.dataset.count = String(count);
      span.textContent = count ? `, ${count} typed bytes lost (receive FIFO full; try a delay per character)` : '';
    };
  },
});
