// The four-digit seven-segment display, drawn segment by segment from the pattern each digit
// shows (segment a in bit 0 to g in bit 6, the point in bit 7).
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

function element(name, attributes) {
  const e = document.createElementNS(kSvg, name);
  for (const [key, value] of Object.entries(attributes)) e.setAttribute(key, value);
  return e;
}

register('display', {
  place: 'panel',
  create(container) {
    container.classList.add('display-part');
    const title = document.createElement('h2');
    title.textContent = 'Seven-segment display';
    const svg = element('svg', { id: 'display', viewBox: '0 0 280 110', class: 'seven-segment' });
    const digits = [];
    for (let d = 0; d < 4; ++d) {
      const group = element('g', { transform: `translate(${10 + d * 68},5)` });
      const parts = kSegments.map((points) => element('polygon', { points }));
      parts.push(element('circle', { cx: 56, cy: 94, r: 4 }));
      group.append(...parts);
      svg.append(group);
      digits.push(parts);
    }
    container.append(title, svg);
    return ({ digits: text, patterns }) => {
      svg.dataset.digits = text;
      patterns.forEach((pattern, d) =>
        digits[d].forEach((segment, bit) => segment.classList.toggle('lit', ((pattern >> bit) & 1) === 1)),
      );
    };
  },
});
