#include "platform/pads/pad_stick.h"

#include <cmath>

#include "platform/pads/pad_source.h"

namespace {
const double kStickDeadZone = 0.35 * 32767.0; // axis units
} // namespace

int stickDirections(int x, int y) {
    const double fx = x, fy = y;
    const double length = std::sqrt(fx * fx + fy * fy);
    if (length < kStickDeadZone) return 0;
    // A component counts past sin(22.5 degrees) of the length: the four axis
    // sectors and the four diagonal ones are all 45 degrees wide.
    const double edge = length * 0.38268343236508984;
    int bits = 0;
    if (fx < -edge) bits |= PAD_LEFT;
    if (fx > edge) bits |= PAD_RIGHT;
    if (fy < -edge) bits |= PAD_UP;
    if (fy > edge) bits |= PAD_DOWN;
    return bits;
}
