// The 4x4 keypad: keys held while the mouse button is, and the computer keyboard's keys with
// the same labels while the serial terminal does not have the focus.
import { register } from './registry.js';

// The keys' labels row by row, as printed on the keypad.
const kLabels = [
  ['1', '2', '3', 'A'],
  ['4', '5', '6', 'B'],
  ['7', '8', '9', 'C'],
  ['*', '0', '#', 'D'],
];

register('keypad', {
  place: 'panel',
  create(container, { send }) {
    container.classList.add('keypad-part');
    const title = document.createElement('h2');
    title.textContent = 'Keypad';
    const grid = document.createElement('div');
    grid.className = 'keypad';
    container.append(title, grid);
    const buttons = new Map();
    const held = new Set();
    const press = (label) => {
      if (held.has(label)) return;
      held.add(label);
      send(`step press key "${label}"`);
    };
    const release = (label) => {
      if (!held.delete(label)) return;
      send(`step release key "${label}"`);
    };

    grid.style.gridTemplateColumns = `repeat(${kLabels[0].length}, 1fr)`;
    for (const label of kLabels.flat()) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = label;
      button.dataset.key = label;
      button.addEventListener('pointerdown', (event) => {
        button.setPointerCapture(event.pointerId);
        press(label);
      });
      button.addEventListener('pointerup', () => release(label));
      button.addEventListener('pointercancel', () => release(label));
      grid.append(button);
      buttons.set(label, button);
    }

    const keyLabel = (event) => {
      if (event.ctrlKey || event.altKey || event.metaKey) return null;
      if (document.activeElement?.closest('#terminal, select, input')) return null;
      const label = event.key.length === 1 ? event.key.toUpperCase() : null;
      return buttons.has(label) ? label : null;
    };
    document.addEventListener('keydown', (event) => {
      const label = keyLabel(event);
      if (!label) return;
      event.preventDefault();
      press(label);
    });
    document.addEventListener('keyup', (event) => {
      const label = event.key.length === 1 ? event.key.toUpperCase() : null;
      if (label) release(label);
    });

    return ({ keypad }) => {
      const down = new Set(keypad.pressed.split(' ').filter(Boolean));
      for (const [label, button] of buttons) button.classList.toggle('down', down.has(label));
    };
  },
});
