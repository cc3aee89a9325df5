// A potentiometer or a voltage source: a slider that turns it, and what it gives. Dragging sends
// the step as the slider moves; the state keeps the slider where the board is.
import { memberOf, register } from './registry.js';

function analogSource({ label, step, value, text, max, unit }) {
  return {
    place: 'panel',
    create(container, { part, send }) {
      const kind = memberOf(part);
      container.classList.add('analog-part');
      const title = document.createElement('h2');
      title.textContent = label(part.id);
      const slider = document.createElement('input');
      slider.type = 'range';
      slider.id = `${kind}-slider`;
      slider.min = '0';
      slider.max = String(max);
      slider.step = 'any';
      const shown = document.createElement('div');
      shown.className = 'caption';
      container.append(title, slider, shown);
      let dragging = false;
      slider.addEventListener('input', () => {
        dragging = true;
        send(step(part.id, Number(slider.value)));
      });
      slider.addEventListener('change', () => {
        dragging = false;
      });
      return (members) => {
        const state = members[kind];
        if (!dragging) slider.value = String(value(state));
        shown.textContent = text(state);
        container.dataset[unit] = String(value(state));
      };
    },
  };
}

register(
  'potentiometer',
  analogSource({
    label: (id) => `${id} potentiometer`,
    step: (id, percent) => `step turn ${id} ${percent.toFixed(1)}%`,
    value: (state) => state.position_percent,
    text: (state) => `${state.position_percent.toFixed(1)}% · ${state.volts.toFixed(3)} V`,
    max: 100,
    unit: 'percent',
  }),
);

register(
  'voltage-source',
  analogSource({
    label: (id) => `${id} voltage source`,
    step: (id, volts) => `step set voltage ${id} ${volts.toFixed(3)}V`,
    value: (state) => state.volts,
    text: (state) => `${state.volts.toFixed(3)} V`,
    max: 3.3,
    unit: 'volts',
  }),
);
