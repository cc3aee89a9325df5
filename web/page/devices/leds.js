// The eight LEDs on the 74HC595's outputs, QH on the left: `lit` reads as the byte last latched.
import { register } from './registry.js';

register('leds', {
  place: 'panel',
  create(container) {
    container.classList.add('leds-part');
    const title = document.createElement('h2');
    title.textContent = '74HC595 LEDs';
    const row = document.createElement('div');
    row.id = 'leds';
    row.className = 'led-row';
    const lamps = [];
    for (let n = 7; n >= 0; --n) {
      const lamp = document.createElement('div');
      lamp.className = 'led small';
      lamp.title = `Q${'ABCDEFGH'[n]}`;
      lamps.push(lamp);
    }
    row.append(...lamps);
    container.append(title, row);
    return ({ lit }) => {
      row.dataset.lit = lit;
      lamps.forEach((lamp, n) => lamp.classList.toggle('lit', lit[n] === '1'));
    };
  },
});
