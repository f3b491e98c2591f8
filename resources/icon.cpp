#include "resources/icon.h"

namespace {

// The player's body (machine frame: +x forward, +y left) and the radius of its
// outline ring, in world units.
const float kBody[10][2] = {{40, 0},  {20, 20},  {-15, 18}, {-35, 5},   {-55, 8},
                            {-65, 0}, {-55, -8}, {-35, -5}, {-15, -18}, {20, -20}};
const float kRingRadius = 40.0f;
const float kRingWidth = 5.0f;
// World units per icon pixel, and the machine point at the icon's centre.
const float kUnitsPerPixel = 110.0f / kIconSize;
const float kCentreX = -12.5f;

const uint32_t kLine = 0xFFE6F0FFu;   // (0.9, 0.94, 1.0)
const uint32_t kGround = 0xFF101420u; // dark blue-grey

bool insideBody(float x, float y) {
    bool inside = false;
    for (int i = 0, j = 9; i < 10; j = i++) {
        float xi = kBody[i][0], yi = kBody[i][1], xj = kBody[j][0], yj = kBody[j][1];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

struct Icon {
    uint32_t pixels[kIconSize * kIconSize];
    Icon() {
        for (int row = 0; row < kIconSize; ++row) {
            for (int column = 0; column < kIconSize; ++column) {
                // Nose up: screen up is the machine's +x, screen right its -y.
                float x = kCentreX + (kIconSize / 2 - row - 0.5f) * kUnitsPerPixel;
                float y = -(column + 0.5f - kIconSize / 2) * kUnitsPerPixel;
                float r2 = x * x + y * y;
                bool ring = r2 <= kRingRadius * kRingRadius &&
                            r2 >= (kRingRadius - kRingWidth) * (kRingRadius - kRingWidth);
                pixels[row * kIconSize + column] = (ring || insideBody(x, y)) ? kLine : kGround;
            }
        }
    }
};

} // namespace

const uint32_t* iconPixels() {
    static const Icon icon;
    return icon.pixels;
}
