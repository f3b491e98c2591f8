// The window icon: the player's machine seen from above, nose up, in its line
// colour on a dark ground.
#pragma once

#include <cstdint>

inline constexpr int kIconSize = 32;

// kIconSize x kIconSize pixels, rows top to bottom, 0xAARRGGBB.
const uint32_t* iconPixels();

// The same design drawn afresh at size x size pixels (the desktop icons):
// fills out[size * size], rows top to bottom, 0xAARRGGBB, each pixel mixed
// from samples x samples points (1: pure line or ground colour). At kIconSize
// with one sample it gives exactly iconPixels().
void renderIcon(int size, uint32_t* out, int samples = 1);
