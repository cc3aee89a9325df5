// Device renderers by the kind of device, the key of its part of the board's state. A renderer
// is { place, create(container, context) } where create returns an update(state) function;
// `place` is 'board' for parts drawn on the board itself, 'panel' for add-on parts. A part whose
// state names its `type` (a potentiometer, a voltage source) is drawn by that type's renderer,
// whatever it is called; a kind with no renderer is drawn by the generic one, so a new device
// shows without any change here.
import { generic } from './generic.js';

const renderers = new Map();

export function register(kind, renderer) {
  renderers.set(kind, renderer);
}

export function rendererFor(kind, state) {
  return renderers.get(kind) ?? renderers.get(state?.type) ?? generic;
}
