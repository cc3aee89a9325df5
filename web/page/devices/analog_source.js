// A potentiometer or a voltage source on an analog input: a slider that turns it, and what it
// gives. Dragging sends the step as the slider moves; the state keeps the slider where the board is.
import { register } from './registry.js';

function analogSource({ label, step, value, text, max, unit }) {
  return {
    place: 'panel',
    create(container, { kind, send }) {
      container.classList.add('analog-part');
      const title = document.createElement('h2');
      title.textContent = label(kind);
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
        send(step(kind, Number(slider.value)));
      });
      slider.addEventListener('change', () => {
        dragging = false;
      });
      return (state) => {
        if (!dragging) slider.value = String(value(state));
        shown.textContent = text(state);
        container.dataset[unit] = String(value(state));
      };
    },
  };
}

export const potentiometer = analogSource({
  label: (kind) => `${kind.toUpperCase()} potentiometer`,
  step: (kind, percent) => `step turn ${kind} ${percent.toFixed(1)}%`,
  value: (state) => state.position_percent,
  text: (state) => `${state.position_percent.toFixed(1)}% · ${state.volts.toFixed(3)} V`,
  max: 100,
  unit: 'percent',
});

export const voltageSource = analogSource({
  label: (kind) => `${kind.toUpperCase()} voltage source`,
  step: (kind, volts) => `step set voltage ${kind} ${volts.toFixed(3)}V`,
  value: (state) => state.volts,
  text: (state) => `${state.volts.toFixed(3)} V`,
  max: 3.3,
  unit: 'volts',
});

register('potentiometer', potentiometer);
register('voltage_source', voltageSource);
