// The thermal sensor as a heatmap of the scene it looks at: the room at the ambient temperature
// and a round hot spot. Dragging moves the hot spot, the mouse wheel warms or cools it.
import { register } from './registry.js';

const kRows = 24;
const kColumns = 32;
const kCell = 10; // pixels on the page for one of the sensor's
const kWheelStep = 2; // degrees Celsius for one notch of the wheel
const kLowest = -40;
const kHighest = 300;

// A colour from cold blue through green and yellow to hot red, by the place of `t` in [low, high].
function heat(t, low, high) {
  const x = high > low ? Math.min(1, Math.max(0, (t - low) / (high - low))) : 0;
  return `hsl(${Math.round(240 * (1 - x))}, 90%, ${35 + 20 * x}%)`;
}

register('sensor', {
  place: 'panel',
  create(container, { send }) {
    container.classList.add('thermal-part');
    const title = document.createElement('h2');
    title.textContent = 'Thermal sensor';
    const canvas = document.createElement('canvas');
    canvas.id = 'heatmap';
    canvas.width = kColumns * kCell;
    canvas.height = kRows * kCell;
    canvas.title = 'drag the hot spot; the wheel warms or cools it';
    const caption = document.createElement('div');
    caption.className = 'caption';
    container.append(title, canvas, caption);

    let scene = null;
    let wanted = null; // the hot spot's temperature the wheel asked for and the state does not show yet
    const pixelAt = (event) => {
      const box = canvas.getBoundingClientRect();
      const column = Math.floor(((event.clientX - box.left) / box.width) * kColumns);
      const row = Math.floor(((event.clientY - box.top) / box.height) * kRows);
      return [Math.min(kRows - 1, Math.max(0, row)), Math.min(kColumns - 1, Math.max(0, column))];
    };
    let dragging = false;
    let sent = '';
    const moveTo = (event) => {
      const [row, column] = pixelAt(event);
      const position = `${row},${column}`;
      if (position === sent) return;
      sent = position;
      send(`step scene hotspot ${position}`);
    };
    canvas.addEventListener('pointerdown', (event) => {
      canvas.setPointerCapture(event.pointerId);
      dragging = true;
      moveTo(event);
    });
    canvas.addEventListener('pointermove', (event) => dragging && moveTo(event));
    canvas.addEventListener('pointerup', () => {
      dragging = false;
    });
    canvas.addEventListener(
      'wheel',
      (event) => {
        event.preventDefault();
        if (!scene) return;
        // Notches faster than the state comes back add up.
        const from = wanted ?? scene.hotspot.celsius;
        wanted = Math.min(kHighest, Math.max(kLowest, Math.round(from + (event.deltaY < 0 ? kWheelStep : -kWheelStep))));
        send(`step scene hotspot ${wanted}C`);
      },
      { passive: false },
    );

    return (state) => {
      scene = state.scene;
      if (scene.hotspot.celsius === wanted) wanted = null;
      const { ambient_celsius: ambient, hotspot } = scene;
      const low = Math.min(ambient, hotspot.celsius);
      const high = Math.max(ambient, hotspot.celsius);
      const g = canvas.getContext('2d');
      for (let row = 0; row < kRows; ++row)
        for (let column = 0; column < kColumns; ++column) {
          const inSpot = Math.hypot(row - hotspot.row, column - hotspot.column) <= hotspot.radius;
          g.fillStyle = heat(inSpot ? hotspot.celsius : ambient, low - 10, high);
          g.fillRect(column * kCell, row * kCell, kCell, kCell);
        }
      canvas.dataset.hotspot = `${hotspot.row},${hotspot.column}`;
      canvas.dataset.celsius = String(hotspot.celsius);
      caption.textContent =
        `room ${ambient} C, hot spot ${hotspot.celsius} C at ${hotspot.row},${hotspot.column}` +
        ` · ${state.measurements} measurements` +
        (state.fault !== 'none' ? ` · fault ${state.fault}` : '');
    };
  },
});
