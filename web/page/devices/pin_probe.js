// Every chip pin's level and function: shown, as each pin's tooltip, where pins are picked for the
// logic analyser.
import { register } from './registry.js';

register('pin-probe', {
  place: 'pins',
  create(choice) {
    return ({ pins }) => {
      for (const option of choice.options) {
        const pin = pins[option.dataset.name];
        if (pin) option.title = `${pin.function} (${pin.level})`;
      }
    };
  },
});
