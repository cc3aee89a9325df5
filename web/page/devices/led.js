// The RGB LED, lit in the colour it shows as the eye sees it (a diode switched faster than the
// eye follows looks lit).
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

register('led', {
  place: 'board',
  create(container) {
    container.classList.add('led-part');
    const lamp = document.createElement('div');
    lamp.id = 'led';
    lamp.className = 'led';
    const label = document.createElement('div');
    label.className = 'caption';
    container.append(lamp, label);
    return ({ seen: name }) => {
      lamp.dataset.colour = name;
      lamp.style.setProperty('--lit', kColours[name] ?? kColours.off);
      lamp.classList.toggle('lit', name !== 'off');
      label.textContent = `LED ${name}`;
    };
  },
});
