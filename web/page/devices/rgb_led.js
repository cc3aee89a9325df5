// The RGB LED, lit in the colour it shows as the eye sees it (diodes switched faster than the eye
// follows show their mixed colour).
import { register } from './registry.js';

const kColours = {
  off: '#2a2a2a',
  green: '#20ff40',
  blue: '#3050ff',
  cyan: '#20f0ff',
  red: '#ff2020',
  yellow: '#ffe020',
  magenta: '#ff30ff',
  white: '#ffffff',
};

register('rgb-led', {
  place: 'site',
  create(container) {
    container.classList.add('led-part');
    const lamp = document.createElement('div');
    lamp.id = 'led';
    lamp.className = 'led';
    const label = document.createElement('div');
    label.className = 'caption';
    container.append(lamp, label);
    return ({ led }) => {
      lamp.dataset.colour = led.seen;
      lamp.style.setProperty('--lit', kColours[led.seen] ?? kColours.off);
      lamp.classList.toggle('lit', led.seen !== 'off');
      label.textContent = `LED ${led.seen}`;
    };
  },
});
