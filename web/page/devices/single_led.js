// A single LED of the board file, in its own colour, as bright as the eye sees it: the share of
// the last 20 ms it was lit, so a PWM-dimmed LED looks dim.
import { memberOf, register } from './registry.js';

const kColours = { red: '#ff2828', green: '#28ff50', yellow: '#ffe028', blue: '#3c64ff', white: '#ffffff' };
// How bright a share of the time looks: the lightness the eye perceives grows about as the cube
// root of the light (CIE 1976 L*), so a quarter of the time looks more than a quarter as bright.
const perceived = (share) => (share <= 0 ? 0 : Math.cbrt(share));

register('led', {
  place: 'box',
  create(container, { part }) {
    container.classList.add('single-led-part');
    const lamp = document.createElement('div');
    lamp.className = 'single-led';
    lamp.dataset.part = part.id;
    lamp.style.setProperty('--lit', kColours[part.settings.colour] ?? kColours.red);
    const caption = document.createElement('div');
    caption.className = 'caption';
    container.append(lamp, caption);
    return (members) => {
      const { lit, brightness } = members[memberOf(part)];
      lamp.dataset.lit = String(lit);
      lamp.dataset.brightness = String(brightness);
      lamp.style.setProperty('--glow', String(perceived(brightness)));
      caption.textContent = brightness >= 0.02 ? `${Math.round(brightness * 100)} %` : 'off';
    };
  },
});
