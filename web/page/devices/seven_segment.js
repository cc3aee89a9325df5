// The four-digit seven-segment display, drawn segment by segment: each digit lights the
// segments of the figure the display shows there.
import { register } from './registry.js';

const kSvg = 'http://www.w3.org/2000/svg';
// Each segment's polygon in a 60 x 100 digit cell, a to g.
const kSegments = [
  '12,4 48,4 42,10 18,10',
  '50,6 50,46 44,42 44,12',
  '50,54 50,94 44,88 44,58',
  '12,96 48,96 42,90 18,90',
  '10,54 16,58 16,88 10,94',
  '10,6 16,12 16,42 10,46',
  '12,50 18,46 42,46 48,50 42,54 18,54',
];
// The segments each figure lights, a in bit 0 to g in bit 6; a pattern that is no figure ('?')
// shows as a bar, a dark digit (' ') as nothing.
const kFigures = {
  0: 0x3f, 1: 0x06, 2: 0x5b, 3: 0x4f, 4: 0x66, 5: 0x6d, 6: 0x7d, 7: 0x07, 8: 0x7f, 9: 0x6f, '?': 0x40, ' ': 0,
};

function element(name, attributes) {
  const e = document.createElementNS(kSvg, name);
  for (const [key, value] of Object.entries(attributes)) e.setAttribute(key, value);
  return e;
}

register('seven-segment', {
  place: 'panel',
  create(container) {
    container.classList.add('display-part');
    const title = document.createElement('h2');
    title.textContent = 'Seven-segment display';
    const svg = element('svg', { id: 'display', viewBox: '0 0 280 110', class: 'seven-segment' });
    const digits = [];
    for (let d = 0; d < 4; ++d) {
      const group = element('g', { transform: `translate(${10 + d * 68},5)` });
      const segments = kSegments.map((points) => element('polygon', { points }));
      group.append(...segments);
      svg.append(group);
      digits.push(segments);
    }
    container.append(title, svg);
    return ({ display: text }) => {
      svg.dataset.digits = text;
      digits.forEach((segments, d) => {
        const pattern = kFigures[text[d]] ?? 0;
        segments.forEach((segment, bit) => segment.classList.toggle('lit', ((pattern >> bit) & 1) === 1));
      });
    };
  },
});
