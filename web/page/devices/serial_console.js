// The terminal on UART0: how much it received, and how many frames arrived broken.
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
