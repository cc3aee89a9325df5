// SW1 and SW2: held down while the mouse button is, or latched down with "hold".
import { register } from './registry.js';

function pushSwitch(name) {
  return {
    place: 'board',
    create(container, { send }) {
      container.classList.add('switch-part');
      const button = document.createElement('button');
      button.type = 'button';
      button.id = name.toLowerCase();
      button.className = 'push-switch';
      button.textContent = name;
      const hold = document.createElement('label');
      hold.className = 'caption';
      const latch = document.createElement('input');
      latch.type = 'checkbox';
      latch.id = `${button.id}-hold`;
      hold.append(latch, ' hold');
      container.append(button, hold);

      let pointerDown = false;
      const wanted = () => (pointerDown || latch.checked ? 'press' : 'release');
      const apply = () => send(`step ${wanted()} ${name}`);
      button.addEventListener('pointerdown', (event) => {
        button.setPointerCapture(event.pointerId);
        pointerDown = true;
        apply();
      });
      const up = () => {
        if (!pointerDown) return;
        pointerDown = false;
        apply();
      };
      button.addEventListener('pointerup', up);
      button.addEventListener('pointercancel', up);
      latch.addEventListener('change', apply);
      return ({ pressed }) => {
        button.classList.toggle('down', pressed);
        button.dataset.pressed = String(pressed);
      };
    },
  };
}

register('sw1', pushSwitch('SW1'));
register('sw2', pushSwitch('SW2'));
