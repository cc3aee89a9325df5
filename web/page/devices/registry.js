// Part renderers by the part's type, as the board file names it. A renderer is
// { place, create(container, context) } where create returns an update(members) function that
// takes the part's members of the board's state; the context has the part as the file describes
// it ({id, type, on_board, pins, settings}), `send` for commands and the connection. `place`:
// 'site' for a part drawn where the board has its own (the RGB LED, the switches) or in its box
// beside the board, 'box' for a small part drawn in its box, 'panel' for a larger one with a
// panel of its own, or an element of the page ('console', 'pins'). A type with no renderer is
// drawn by the generic one, so a new part shows without any change here.
import { generic } from './generic.js';

const renderers = new Map();

export function register(type, renderer) {
  renderers.set(type, renderer);
}

export function rendererFor(type) {
  return renderers.get(type) ?? generic;
}

// The member a part that goes by its id has in the state: the id lower-cased.
export const memberOf = (part) => part.id.toLowerCase();
