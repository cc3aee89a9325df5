// The board as its file has it: the LaunchPad's picture with its own parts on their sites (the
// RGB LED, SW1 and SW2), and each part added to it in a box beside the board, joined by a wire to
// every header pin its terminals are on. A part drawn small lives in its box; a larger one (the
// keypad, the display) has its panel below and its name in the box.
import { drawLaunchpad, headerPins, kBoard, kSites, kWidth, svgElement } from './launchpad.js';

const kBoxWidth = 160;
const kColumn = { left: { x: 6 }, right: { x: kWidth - kBoxWidth - 6 } };
const kBoxGap = 10;
const kSmallBox = 76;
const kNameBox = 46;
// One colour for each added part's wires, in turn.
const kWireColours = ['#f6c343', '#5ec8f2', '#f27c5e', '#9be36b', '#d78cf2', '#f2a65e', '#6be3c8', '#f25e9b'];

// Percentages of the drawing, for the HTML laid over it.
function place(element, x, y, width, height, total) {
  element.style.left = `${(x / kWidth) * 100}%`;
  element.style.top = `${(y / total) * 100}%`;
  if (width !== undefined) element.style.width = `${(width / kWidth) * 100}%`;
  if (height !== undefined) element.style.height = `${(height / total) * 100}%`;
}

// `placeOf(part)` says how the part is drawn: 'site' (on the board when it is one of its own,
// in a box otherwise), 'box' (in a box), 'panel' (a panel, with its name in a box), or another
// place of the page (none of the picture).
export function drawBoard(root, board, placeOf) {
  root.replaceChildren();
  const pins = headerPins();
  const svg = svgElement('svg', { class: 'board-picture', role: 'img', 'aria-label': board.name || 'the board' });
  const overlay = document.createElement('div');
  overlay.className = 'board-overlay';
  root.append(svg, overlay);

  // The board's own parts take its sites, in the file's order; every other part of the picture
  // goes in a box on the side most of its header pins are on, nearest its pins.
  const containers = new Map();
  const sites = { 'rgb-led': [kSites.led], 'push-button': [...kSites.switches] };
  const boxes = { left: [], right: [] };
  for (const part of board.parts) {
    const how = placeOf(part);
    if (how !== 'site' && how !== 'box' && how !== 'panel') continue;
    const site = how === 'site' && part.on_board ? sites[part.type]?.shift() : undefined;
    if (site) {
      const slot = document.createElement('div');
      slot.className = 'board-site';
      slot.dataset.part = part.id;
      slot.dataset.site = part.type;
      containers.set(part.id, { slot, site });
      continue;
    }
    const onHeaders = Object.values(part.pins).filter((pin) => pins.has(pin));
    const left = onHeaders.filter((pin) => pins.get(pin).side === 'left').length;
    const side = left * 2 >= onHeaders.length ? 'left' : 'right';
    const meanY = onHeaders.reduce((sum, pin) => sum + pins.get(pin).y, 0) / Math.max(1, onHeaders.length);
    boxes[side].push({ part, how, meanY, height: how === 'panel' ? kNameBox : kSmallBox });
  }
  let height = kBoard.y + kBoard.height + kBoxGap;
  // Each box level with its pins where the ones above it leave room.
  for (const column of Object.values(boxes)) {
    column.sort((a, b) => a.meanY - b.meanY);
    let y = kBoard.y;
    for (const box of column) {
      box.y = Math.max(y, box.meanY - box.height / 2);
      y = box.y + box.height + kBoxGap;
    }
    height = Math.max(height, y);
  }
  svg.setAttribute('viewBox', `0 0 ${kWidth} ${height}`);
  root.style.aspectRatio = `${kWidth} / ${height}`;
  drawLaunchpad(svg);

  for (const { slot, site } of containers.values()) {
    place(slot, site.x, site.y, undefined, undefined, height);
    overlay.append(slot);
  }
  const wires = svgElement('g', { class: 'wires' });
  svg.append(wires);
  let colour = 0;
  for (const [side, column] of Object.entries(boxes))
    for (const box of column) {
      const { part } = box;
      const wireColour = kWireColours[colour++ % kWireColours.length];
      const x = kColumn[side].x;
      const element = document.createElement('div');
      element.className = `addon ${box.how === 'panel' ? 'named' : 'small'}`;
      element.dataset.part = part.id;
      element.style.setProperty('--wire', wireColour);
      place(element, x, box.y, kBoxWidth, box.height, height);
      const title = document.createElement('div');
      title.className = 'addon-title';
      title.textContent = `${part.id} `;
      const type = document.createElement('small');
      type.textContent = part.type;
      title.append(type);
      const offHeaders = Object.entries(part.pins).filter(([, pin]) => !pins.has(pin));
      if (offHeaders.length) {
        const note = document.createElement('small');
        note.className = 'off-headers';
        note.textContent = ` ${offHeaders.map(([, pin]) => pin).join(', ')} off the headers`;
        title.append(note);
      }
      const body = document.createElement('div');
      body.className = 'addon-body';
      element.append(title, body);
      overlay.append(element);
      containers.set(part.id, { slot: body, box: element });
      // A wire from the box's edge to each header pin of the part.
      const fromX = side === 'left' ? x + kBoxWidth : x;
      const fromY = box.y + box.height / 2;
      for (const [terminal, pinName] of Object.entries(part.pins)) {
        const pin = pins.get(pinName);
        if (!pin) continue;
        const bend = side === 'left' ? 1 : -1;
        const wire = svgElement('path', {
          class: 'wire',
          stroke: wireColour,
          d: `M ${fromX} ${fromY} C ${fromX + bend * 60} ${fromY}, ${pin.x - bend * 50} ${pin.y}, ${pin.x} ${pin.y}`,
          'data-part': part.id,
          'data-pin': pinName,
        });
        wire.append(svgElement('title', {}, `${pinName} (${pin.header}.${pin.number}): ${part.id} ${terminal}`));
        wires.append(wire);
        wires.append(svgElement('circle', { cx: pin.x, cy: pin.y, r: 4, fill: wireColour, class: 'pin-used' }));
      }
    }
  // The pin names over the wires, so that every one stays readable.
  svg.append(...svg.querySelectorAll('.pin-name'));
  // The links fitted, as short jumpers between their pins.
  for (const link of board.links) {
    const [a, b] = link.join.map((pin) => pins.get(pin));
    if (!a || !b) continue;
    const jumper = svgElement('path', {
      class: 'link',
      d: `M ${a.x} ${a.y} Q ${(a.x + b.x) / 2} ${Math.max(a.y, b.y) + 30}, ${b.x} ${b.y}`,
      'data-link': link.id,
    });
    jumper.append(svgElement('title', {}, `${link.id}: ${link.join.join(' to ')}`));
    svg.insertBefore(jumper, wires);
  }
  return (part) => containers.get(part.id)?.slot;
}
