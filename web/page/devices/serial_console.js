// The terminal on UART0, and each other UART's: how much it received, how many frames arrived
// broken, and how many typed bytes the UART lost (its receive FIFO full).
import { register } from './registry.js';

function counter(describe, place = 'console') {
  return {
    place,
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

// The other UARTs' terminals, in their own panels' headings.
for (let n = 1; n <= 7; ++n) {
  const place = `uart${n}`;
  register(`${place}_bytes`, counter((count) => `${count} bytes received`, place));
  register(`${place}_errors`, counter((count) => (count ? `, ${count} frames with errors` : ''), place));
  register(`${place}_lost`, counter((count) => (count ? `, ${count} typed bytes lost (receive FIFO full)` : ''), place));
}
