// The window icon: the player's machine seen from above, nose up, in its line
// colour on a dark ground.
#pragma once

#include <cstdint>

inline constexpr int kIconSize = 32;

// kIconSize x kIconSize pixels, rows top to bottom, 0xAARRGGBB.
const uint32_t* iconPixels();
