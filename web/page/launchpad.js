// The picture of the board: the EK-TM4C123GXL LaunchPad drawn in SVG (its outline, the USB
// connectors, the chip, the two 2x10 headers J1-J4 with the pin names printed beside them, the
// RGB LED, SW1, SW2 and the reset button), with the sites where its own parts are shown and the
// place of every header pin, for the wires of the parts added to it.
const kSvg = 'http://www.w3.org/2000/svg';

// The headers as printed on the LaunchPad: J1 and J3 along the left edge (J1 outside), J4 and
// J2 along the right (J2 outside), pin 1 at the top.
export const kHeaders = {
  J1: ['3.3V', 'PB5', 'PB0', 'PB1', 'PE4', 'PE5', 'PB4', 'PA5', 'PA6', 'PA7'],
  J3: ['VBUS', 'GND', 'PD0', 'PD1', 'PD2', 'PD3', 'PE1', 'PE2', 'PE3', 'PF1'],
  J4: ['PF2', 'PF3', 'PB3', 'PC4', 'PC5', 'PC6', 'PC7', 'PD6', 'PD7', 'PF4'],
  J2: ['GND', 'PB2', 'PE0', 'PF0', 'RST', 'PB7', 'PB6', 'PA4', 'PA3', 'PA2'],
};

// The drawing's coordinates: the board in the middle, a column of added parts on either side.
export const kWidth = 780;
export const kBoard = { x: 190, y: 10, width: 400, height: 450 };
const kPitch = 24;
const kFirstPin = 140;
const kHeaderX = { J1: kBoard.x + 50, J3: kBoard.x + 74, J4: kBoard.x + 326, J2: kBoard.x + 350 };
// Which way each header's names are printed: away from its partner.
const kLabelSide = { J1: -1, J3: 1, J4: -1, J2: 1 };
const kPinRadius = 5;

// Where the board's own parts sit (centres).
export const kSites = {
  led: { x: kBoard.x + 200, y: 392 },
  switches: [
    { x: kBoard.x + 42, y: 420 },
    { x: kBoard.x + 358, y: 420 },
  ],
};

function element(name, attributes = {}, text) {
  const e = document.createElementNS(kSvg, name);
  for (const [key, value] of Object.entries(attributes)) e.setAttribute(key, String(value));
  if (text !== undefined) e.textContent = text;
  return e;
}

export function svgElement(name, attributes, text) {
  return element(name, attributes, text);
}

// Each header pin by its name: where it is and which side of the board it is on.
export function headerPins() {
  const pins = new Map();
  for (const [header, names] of Object.entries(kHeaders))
    names.forEach((name, n) => {
      const place = {
        header,
        number: n + 1,
        x: kHeaderX[header],
        y: kFirstPin + n * kPitch,
        side: header === 'J1' || header === 'J3' ? 'left' : 'right',
      };
      if (!pins.has(name)) pins.set(name, place);
    });
  return pins;
}

// Draws the board into `svg` (its height given by the caller, the board at the top).
export function drawLaunchpad(svg) {
  const { x, y, width, height } = kBoard;
  const board = element('g', { class: 'launchpad-drawing' });
  board.append(
    element('rect', { x, y, width, height, rx: 14, class: 'pcb' }),
    // The debug and device USB connectors on the top edge, the power switch beside them.
    element('rect', { x: x + 70, y: y - 4, width: 46, height: 22, rx: 3, class: 'connector' }),
    element('text', { x: x + 93, y: y + 32, class: 'silk', 'text-anchor': 'middle' }, 'DEBUG'),
    element('rect', { x: x + width - 116, y: y - 4, width: 46, height: 22, rx: 3, class: 'connector' }),
    element('text', { x: x + width - 93, y: y + 32, class: 'silk', 'text-anchor': 'middle' }, 'DEVICE'),
    element('rect', { x: x + 20, y: y + 8, width: 30, height: 14, rx: 2, class: 'slide-switch' }),
    element('text', { x: x + 35, y: y + 34, class: 'silk', 'text-anchor': 'middle' }, 'PWR'),
    // The debugger's own chip (the in-circuit debug interface) and the reset button.
    element('rect', { x: x + 160, y: y + 26, width: 56, height: 56, class: 'ic' }),
    element('text', { x: x + 188, y: y + 58, class: 'ic-text', 'text-anchor': 'middle' }, 'ICDI'),
    element('circle', { cx: x + width - 40, cy: y + 60, r: 13, class: 'button-cap' }),
    element('text', { x: x + width - 40, y: y + 88, class: 'silk', 'text-anchor': 'middle' }, 'RESET'),
    element('text', { x: x + width / 2, y: y + 108, class: 'silk title', 'text-anchor': 'middle' }, 'EK-TM4C123GXL'),
    element('text', { x: x + width / 2, y: y + 122, class: 'silk', 'text-anchor': 'middle' }, 'Tiva C Series LaunchPad'),
    // The chip, between the headers.
    element('rect', { x: x + 150, y: y + 190, width: 100, height: 100, class: 'ic' }),
    element('text', { x: x + 200, y: y + 236, class: 'ic-text', 'text-anchor': 'middle' }, 'TM4C123'),
    element('text', { x: x + 200, y: y + 250, class: 'ic-text', 'text-anchor': 'middle' }, 'GH6PM'),
    // The RGB LED and the two user switches, drawn under the live parts that show on them.
    element('rect', { x: kSites.led.x - 10, y: kSites.led.y - 10, width: 20, height: 20, rx: 3, class: 'led-body' }),
    element('text', { x: kSites.led.x, y: kSites.led.y - 30, class: 'silk', 'text-anchor': 'middle' }, 'RGB LED'),
    ...kSites.switches.flatMap((s, n) => [
      element('rect', { x: s.x - 20, y: s.y - 20, width: 40, height: 40, rx: 4, class: 'switch-body' }),
      element('text', { x: s.x, y: s.y - 46, class: 'silk', 'text-anchor': 'middle' }, `SW${n + 1}`),
    ]),
  );
  for (const [header, names] of Object.entries(kHeaders)) {
    const hx = kHeaderX[header];
    board.append(
      element('text', { x: hx, y: kFirstPin - 16, class: 'silk header-name', 'text-anchor': 'middle' }, header),
    );
    names.forEach((pin, n) => {
      const py = kFirstPin + n * kPitch;
      const side = kLabelSide[header];
      board.append(
        element('rect', { x: hx - 9, y: py - 9, width: 18, height: 18, class: 'header-pin' }),
        element('circle', { cx: hx, cy: py, r: kPinRadius, class: 'pin-hole', 'data-pin': pin }),
        element(
          'text',
          { x: hx + side * 13, y: py + 3.5, class: 'silk pin-name', 'text-anchor': side < 0 ? 'end' : 'start' },
          pin,
        ),
      );
    });
  }
  svg.append(board);
}
