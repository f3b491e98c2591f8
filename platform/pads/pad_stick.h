// A stick's position as the pad word's four direction bits, the same for
// every pad source (SDL's on the desktop, the browser's Gamepad API).
#pragma once

// The direction bits of a stick position (SDL's axis units, -32768..32767,
// y growing downwards): none inside the dead zone of 35 % of full travel,
// otherwise one of eight directions, each a 45-degree sector.
int stickDirections(int x, int y);
