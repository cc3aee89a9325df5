// The 84 x 48 graphic LCD (a PCD8544, the Nokia 5110 module), drawn pixel for pixel from what its
// glass shows: `shown` holds the six banks of 84 columns as hexadecimal bytes, bank 0 first, each
// byte a column of eight pixels with bit 0 at the top.
import { register } from './registry.js';

const kColumns = 84;
const kBanks = 6;
const kScale = 4; // page pixels for one of the LCD's
const kGlass = '#9fbf8f'; // the module's lit backlight through the glass
const kInk = '#1d2b1d';

register('lcd', {
  place: 'panel',
  create(container) {
    container.classList.add('lcd-part');
    const title = document.createElement('h2');
    title.textContent = 'LCD';
    const canvas = document.createElement('canvas');
    canvas.id = 'lcd';
    canvas.width = kColumns * kScale;
    canvas.height = kBanks * 8 * kScale;
    const caption = document.createElement('div');
    caption.className = 'caption';
    container.append(title, canvas, caption);
    let drawn = null;
    return (state) => {
      caption.textContent = `${state.power === 'down' ? 'power-down' : state.mode}, contrast ${state.contrast}`;
      canvas.dataset.text = state.text.join('\n');
      if (state.shown === drawn) return;
      drawn = state.shown;
      const g = canvas.getContext('2d');
      g.fillStyle = kGlass;
      g.fillRect(0, 0, canvas.width, canvas.height);
      g.fillStyle = kInk;
      for (let bank = 0; bank < kBanks; ++bank) {
        for (let x = 0; x < kColumns; ++x) {
          const at = 2 * (bank * kColumns + x);
          const column = parseInt(state.shown.slice(at, at + 2), 16);
          for (let bit = 0; bit < 8; ++bit)
            if ((column >> bit) & 1) g.fillRect(x * kScale, (bank * 8 + bit) * kScale, kScale, kScale);
        }
      }
    };
  },
});
