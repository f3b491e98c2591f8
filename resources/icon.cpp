#include "resources/icon.h"

namespace {

// The player's body (machine frame: +x forward, +y left) and the radius of its
// outline ring, in world units.
const float kBody[10][2] = {{40, 0},  {20, 20},  {-15, 18}, {-35, 5},   {-55, 8},
                            {-65, 0}, {-55, -8}, {-35, -5}, {-15, -18}, {20, -20}};
const float kRingRadius = 40.0f;
const float kRingWidth = 5.0f;
// The icon spans 110 world units; this machine point is at its centre.
const float kSpan = 110.0f;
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

// The ground-to-line mix for a pixel hit by hits of total samples.
uint32_t blend(int hits, int total) {
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int ground = kGround >> shift & 0xFF, line = kLine >> shift & 0xFF;
        const int mix = ground + ((line - ground) * hits + total / 2) / total;
        out |= static_cast<uint32_t>(mix) << shift;
    }
    return out;
}

struct Icon {
    uint32_t pixels[kIconSize * kIconSize];
    Icon() { renderIcon(kIconSize, pixels); }
};

} // namespace

const uint32_t* iconPixels() {
    static const Icon icon;
    return icon.pixels;
}

void renderIcon(int size, uint32_t* out, int samples) {
    const float unitsPerPixel = kSpan / size;
    const int half = size / 2;
    const int total = samples * samples;
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            int hits = 0;
            for (int sr = 0; sr < samples; ++sr) {
                for (int sc = 0; sc < samples; ++sc) {
                    // Nose up: screen up is the machine's +x, screen right its -y.
                    float x = kCentreX + (half - row - (sr + 0.5f) / samples) * unitsPerPixel;
                    float y = -(column + (sc + 0.5f) / samples - half) * unitsPerPixel;
                    float r2 = x * x + y * y;
                    bool ring = r2 <= kRingRadius * kRingRadius &&
                                r2 >= (kRingRadius - kRingWidth) * (kRingRadius - kRingWidth);
                    if (ring || insideBody(x, y)) ++hits;
                }
            }
            out[row * size + column] = hits == total ? kLine
                                       : hits == 0   ? kGround
                                                     : blend(hits, total);
        }
    }
}
