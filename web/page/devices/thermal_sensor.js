// The thermal sensor as a heatmap of what it measures: each pixel's object temperature as a host
// computes it from the sensor's words, with a colour scale from the frame's coldest pixel to its
// hottest. Dragging moves the scene's hot spot, the mouse wheel warms or cools it.
import { register } from './registry.js';

const kRows = 24;
const kColumns = 32;
const kCell = 10; // pixels on the page for one of the sensor's
const kWheelStep = 2; // degrees Celsius for one notch of the wheel
const kLowest = -40;
const kHighest = 300;
const kNarrowestScale = 1; // degrees Celsius: a flat frame still gets a scale
// Colour stops of the scale, cold to hot: black, blue, magenta, red, yellow, white.
const kStops = [
  [0, 0, 0],
  [32, 0, 140],
  [160, 0, 160],
  [230, 40, 0],
  [255, 200, 0],
  [255, 255, 255],
];

// The scale's colour for the place `x` in [0, 1].
function heat(x) {
  const at = Math.min(1, Math.max(0, x)) * (kStops.length - 1);
  const n = Math.min(kStops.length - 2, Math.floor(at));
  const f = at - n;
  const [r, g, b] = kStops[n].map((c, i) => Math.round(c + (kStops[n + 1][i] - c) * f));
  return `rgb(${r}, ${g}, ${b})`;
}

register('mlx90640', {
  place: 'panel',
  create(container, { send, connection }) {
    container.classList.add('thermal-part');
    const title = document.createElement('h2');
    title.textContent = 'Thermal sensor';
    const canvas = document.createElement('canvas');
    canvas.id = 'heatmap';
    canvas.width = kColumns * kCell;
    canvas.height = kRows * kCell;
    canvas.title = 'what the sensor measures; drag the hot spot, the wheel warms or cools it';
    const scale = document.createElement('div');
    scale.className = 'colour-scale';
    const low = document.createElement('span');
    low.id = 'heatmap-low';
    const bar = document.createElement('canvas');
    bar.id = 'heatmap-scale';
    bar.width = 200;
    bar.height = 12;
    const high = document.createElement('span');
    high.id = 'heatmap-high';
    scale.append(low, bar, high);
    const caption = document.createElement('div');
    caption.className = 'caption';
    container.append(title, canvas, scale, caption);

    const drawBar = () => {
      const g = bar.getContext('2d');
      for (let x = 0; x < bar.width; ++x) {
        g.fillStyle = heat(x / (bar.width - 1));
        g.fillRect(x, 0, 1, bar.height);
      }
    };
    drawBar();

    const drawFrame = (celsius) => {
      const g = canvas.getContext('2d');
      const measured = celsius.filter((t) => t !== null);
      if (measured.length === 0) {
        g.fillStyle = '#0b0e11';
        g.fillRect(0, 0, canvas.width, canvas.height);
        g.fillStyle = '#9ab';
        g.font = '14px system-ui';
        g.fillText('no frame measured yet', 12, canvas.height / 2);
        low.textContent = high.textContent = '';
        delete canvas.dataset.hottest;
        return;
      }
      const coldest = Math.min(...measured);
      const hottest = Math.max(...measured);
      const span = Math.max(kNarrowestScale, hottest - coldest);
      celsius.forEach((t, pixel) => {
        g.fillStyle = t === null ? '#333' : heat((t - coldest) / span);
        g.fillRect((pixel % kColumns) * kCell, Math.floor(pixel / kColumns) * kCell, kCell, kCell);
      });
      low.textContent = `${coldest.toFixed(1)} °C`;
      high.textContent = `${(coldest + span).toFixed(1)} °C`;
      canvas.dataset.coldest = coldest.toFixed(1);
      canvas.dataset.hottest = hottest.toFixed(1);
      const hottestPixel = celsius.indexOf(hottest);
      canvas.dataset.hottestAt = `${Math.floor(hottestPixel / kColumns)},${hottestPixel % kColumns}`;
    };
    connection.addEventListener('frame', ({ detail }) => drawFrame(detail.celsius));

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

    return ({ sensor: state }) => {
      scene = state.scene;
      if (scene.hotspot.celsius === wanted) wanted = null;
      const { ambient_celsius: ambient, hotspot } = scene;
      canvas.dataset.hotspot = `${hotspot.row},${hotspot.column}`;
      canvas.dataset.celsius = String(hotspot.celsius);
      caption.textContent =
        `scene: room ${ambient} °C, hot spot ${hotspot.celsius} °C at ${hotspot.row},${hotspot.column}` +
        ` · ${state.measurements} measurements` +
        (state.fault !== 'none' ? ` · fault ${state.fault}` : '');
    };
  },
});
