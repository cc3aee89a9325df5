// The logic-analyser strip: the levels of the pins the user picks (high, low, or z where nobody
// drives them, drawn between) over the latest window of simulated time, from the pin changes the
// simulator reports, each named with what it is joined to on the board, over a time axis.
const kNanosecondsPerSecond = 1e9; // the pin changes come in nanoseconds of simulated time
const kTraceHeight = 28;
const kLabelWidth = 170;
const kAxisHeight = 22;
const kTicks = 5; // about this many ticks along the axis

// A tick spacing of 1, 2 or 5 times a power of ten, in seconds, for about kTicks over `span`.
function tickStep(span) {
  const rough = span / kTicks;
  const power = 10 ** Math.floor(Math.log10(rough));
  return [1, 2, 5, 10].map((m) => m * power).find((step) => step >= rough);
}

function formatSeconds(seconds, step) {
  const digits = Math.max(0, -Math.floor(Math.log10(step)));
  return `${seconds.toFixed(digits)} s`;
}

export class Analyser {
  constructor(connection, elements) {
    this.connection = connection;
    this.canvas = elements.canvas;
    this.windowChoice = elements.window;
    this.list = elements.list;
    this.pins = [];
    this.traces = new Map(); // pin index -> [[nanoseconds, level], ...], oldest first
    this.now = 0;

    connection.addEventListener('hello', ({ detail }) => {
      this.names = detail.pins;
      this.labels = detail.pin_labels ?? [];
      elements.choice.replaceChildren(
        ...detail.pins.map((name, index) => {
          const option = new Option(this.label(index), String(index));
          option.dataset.label = this.label(index);
          option.dataset.name = name;
          return option;
        }),
      );
      this.watch();
    });
    elements.add.addEventListener('click', () => this.add(Number(elements.choice.value)));
    connection.addEventListener('levels', ({ detail }) => {
      for (const [pin, level] of detail.levels) this.traces.set(pin, [[detail.at, level]]);
    });
    connection.addEventListener('pins', ({ detail }) => {
      for (const [at, pin, level] of detail.events) this.traces.get(pin)?.push([at, level]);
    });
    connection.addEventListener('reset', () => this.watch());
  }

  // "PF1 RGB LED red": the pin and what the board joins to it.
  label(pin) {
    return [this.names[pin], this.labels?.[pin]].filter(Boolean).join(' ');
  }

  add(pin) {
    if (this.pins.includes(pin)) return;
    this.pins.push(pin);
    this.watch();
  }

  remove(pin) {
    this.pins = this.pins.filter((p) => p !== pin);
    this.watch();
  }

  watch() {
    if (!this.names) return;
    this.connection.send(['watch', ...this.pins.map((p) => this.names[p])].join(' '));
    this.list.replaceChildren(
      ...this.pins.map((pin) => {
        const chip = document.createElement('button');
        chip.type = 'button';
        chip.className = 'pin-chip';
        chip.textContent = `${this.label(pin)} ×`;
        chip.title = 'remove';
        chip.addEventListener('click', () => this.remove(pin));
        return chip;
      }),
    );
  }

  draw(now) {
    this.now = now;
    const span = Number(this.windowChoice.value) * kNanosecondsPerSecond;
    const start = now - span;
    const canvas = this.canvas;
    canvas.width = Math.max(kLabelWidth + 100, canvas.clientWidth);
    canvas.height = Math.max(1, this.pins.length) * kTraceHeight + kAxisHeight;
    const width = canvas.width - kLabelWidth;
    const g = canvas.getContext('2d');
    g.clearRect(0, 0, canvas.width, canvas.height);
    g.font = '12px monospace';
    const x = (at) => kLabelWidth + Math.max(0, ((at - start) / span) * width);
    this.pins.forEach((pin, row) => {
      const top = row * kTraceHeight + 4;
      const y = { high: top + 2, low: top + kTraceHeight - 8, z: top + kTraceHeight / 2 - 3 };
      g.fillStyle = '#9ab';
      g.fillText(this.label(pin), 4, y.low);
      const changes = this.traces.get(pin) ?? [];
      // Only the last change before the window matters for what the window shows.
      while (changes.length > 1 && changes[1][0] <= start) changes.shift();
      g.strokeStyle = '#4f4';
      g.beginPath();
      changes.forEach(([at, level], n) => {
        const from = x(at);
        if (n === 0) g.moveTo(from, y[level]);
        else g.lineTo(from, y[level]);
        const next = n + 1 < changes.length ? changes[n + 1][0] : now;
        g.lineTo(x(next), y[level]);
      });
      g.stroke();
    });
    this.drawAxis(g, start, span, x, canvas.height - kAxisHeight);
    // The changes each trace holds, for whoever checks what the strip received.
    canvas.dataset.changes = this.pins.map((pin) => (this.traces.get(pin) ?? []).length).join(' ');
  }

  // Ticks in simulated seconds along the bottom, with a faint line up through the traces.
  drawAxis(g, start, span, x, top) {
    const step = tickStep(span / kNanosecondsPerSecond);
    const first = Math.ceil(start / kNanosecondsPerSecond / step) * step;
    const ticks = [];
    g.strokeStyle = '#345';
    g.fillStyle = '#9ab';
    g.beginPath();
    g.moveTo(kLabelWidth, top + 0.5);
    g.lineTo(this.canvas.width, top + 0.5);
    for (let seconds = Math.max(0, first); seconds * kNanosecondsPerSecond <= start + span; seconds += step) {
      const at = Math.round(x(seconds * kNanosecondsPerSecond)) + 0.5;
      g.moveTo(at, 0);
      g.lineTo(at, top + 5);
      const text = formatSeconds(seconds, step);
      g.fillText(text, Math.min(at + 2, this.canvas.width - g.measureText(text).width - 2), top + 16);
      ticks.push(text);
    }
    g.stroke();
    this.canvas.dataset.ticks = ticks.join(' ');
  }
}
