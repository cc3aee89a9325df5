// A piezo buzzer of the board file: the frequency it is driven at, or silent.
import { memberOf, register } from './registry.js';

register('piezo-buzzer', {
  place: 'box',
  create(container, { part }) {
    container.classList.add('buzzer-part');
    const disc = document.createElement('div');
    disc.className = 'buzzer';
    disc.dataset.part = part.id;
    const caption = document.createElement('div');
    caption.className = 'caption';
    container.append(disc, caption);
    return (members) => {
      const hertz = members[memberOf(part)].frequency_hz;
      disc.dataset.frequency = String(hertz);
      disc.classList.toggle('sounding', hertz > 0);
      caption.textContent = hertz > 0 ? `${hertz.toFixed(1)} Hz` : 'silent';
    };
  },
});
