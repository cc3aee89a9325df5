// A push button (SW1 and SW2, and any the board file adds): held down while the mouse button is,
// or latched down with "hold".
import { memberOf, register } from './registry.js';

register('push-button', {
  place: 'site',
  create(container, { part, send }) {
    container.classList.add('switch-part');
    const button = document.createElement('button');
    button.type = 'button';
    // The board's own switches keep the names the page has always given them (#sw1, #sw2).
    if (!document.getElementById(memberOf(part))) button.id = memberOf(part);
    button.className = 'push-switch';
    button.dataset.part = part.id;
    button.textContent = part.id;
    if (part.settings.to === '3.3V') button.title = 'joins its pin to 3.3 V while pressed';
    const hold = document.createElement('label');
    hold.className = 'caption';
    const latch = document.createElement('input');
    latch.type = 'checkbox';
    if (button.id) latch.id = `${button.id}-hold`;
    hold.append(latch, ' hold');
    container.append(button, hold);

    let pointerDown = false;
    const wanted = () => (pointerDown || latch.checked ? 'press' : 'release');
    const apply = () => send(`step ${wanted()} ${part.id}`);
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
    return (members) => {
      const { pressed } = members[memberOf(part)];
      button.classList.toggle('down', pressed);
      button.dataset.pressed = String(pressed);
    };
  },
});
