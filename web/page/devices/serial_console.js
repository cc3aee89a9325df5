// The terminal on UART0: how much it received, and how many frames arrived broken.
import { register } from './registry.js';

register('console', {
  place: 'console',
  create(container) {
    return ({ bytes, errors }) => {
      container.textContent = `${bytes} bytes received` + (errors ? `, ${errors} with errors` : '');
    };
  },
});
