// The page's one WebSocket to the simulator: commands out as text lines, JSON messages in,
// reconnecting when the simulator comes back.
const kRetryMs = 1000;
// The simulator drops a page whose message is longer than 4096 bytes; typed text goes in pieces.
const kLongestTyped = 1000;

export class Connection extends EventTarget {
  constructor(url) {
    super();
    this.url = url;
    this.open();
  }

  open() {
    this.socket = new WebSocket(this.url);
    this.socket.addEventListener('open', () => this.status('connected'));
    this.socket.addEventListener('close', () => {
      this.status('disconnected');
      setTimeout(() => this.open(), kRetryMs);
    });
    this.socket.addEventListener('message', (event) => {
      const message = JSON.parse(event.data);
      this.dispatchEvent(new CustomEvent(message.type, { detail: message }));
    });
  }

  status(state) {
    this.dispatchEvent(new CustomEvent('status', { detail: state }));
  }

  send(command) {
    if (this.socket.readyState === WebSocket.OPEN) this.socket.send(command);
  }

  // Typed text for the console, or for another UART's terminal (`port`: "UART1").
  type(text, port = null) {
    const command = port ? `serial ${port} ` : 'type ';
    for (let i = 0; i < text.length; i += kLongestTyped) this.send(command + text.slice(i, i + kLongestTyped));
  }
}
