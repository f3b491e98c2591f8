/*
 * Folds the page's touch controls and the gamepads the browser reports into one word of held
 * button bits. poll() starts from the touch state, then ORs in each connected pad through
 * webPadButtons(), which applies the press thresholds and turns the first two axes into direction
 * bits. Nothing is remembered between polls, so a released button simply drops out of the next
 * result.
 */
#include "web/web_pads.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

#include "platform/pads/pad_stick.h"

namespace {

// The standard mapping's buttons, by number.
constexpr int kButtonBits[] = {
    PAD_SOUTH,        PAD_EAST,          PAD_WEST, PAD_NORTH, PAD_LEFT_SHOULDER, PAD_RIGHT_SHOULDER,
    PAD_LEFT_TRIGGER, PAD_RIGHT_TRIGGER,              // analogue: pressed past a third
    PAD_BACK,         PAD_START,         0,        0, // the sticks' clicks
    PAD_UP,           PAD_DOWN,          PAD_LEFT, PAD_RIGHT,
};
constexpr int kTriggerFirst = 6, kTriggerLast = 7;
constexpr double kTriggerPressed = 1.0 / 3.0; // as the desktop's 32767 / 3
constexpr double kButtonPressed = 0.5;

// The desktop's axis units.
int axisUnits(double value) {
    // Clamped first so that values past the ends stay within -32767..32767; 0.5 becomes 16384.
    const double v = value < -1.0 ? -1.0 : value > 1.0 ? 1.0 : value;
    return static_cast<int>(std::lround(v * 32767.0));
}

} // namespace

int webPadButtons(const double* buttons, int buttonCount, const double* axes, int axisCount) {
    int held = 0;
    const int known = static_cast<int>(sizeof kButtonBits / sizeof kButtonBits[0]);
    for (int i = 0; i < buttonCount && i < known; ++i) {
        const bool trigger = i >= kTriggerFirst && i <= kTriggerLast;
        // Strictly above the threshold: 0.4 holds a trigger but no other button.
        if (buttons[i] > (trigger ? kTriggerPressed : kButtonPressed)) held |= kButtonBits[i];
    }
    if (axisCount >= 2) held |= stickDirections(axisUnits(axes[0]), axisUnits(axes[1]));
    return held;
}

int WebPadSource::poll() {
    // With a button count of 0 the null pointer is never read.
    int held = webPadButtons(nullptr, 0, touchStick, 2) | touchButtons;
    // Sampling must come before the count and status calls, which read its snapshot. If it fails,
    // touch input still counts.
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return held;
    const int count = emscripten_get_num_gamepads();
    for (int i = 0; i < count; ++i) {
        EmscriptenGamepadEvent pad;
        if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected)
            continue;
        // A digital button reports 1 for its value as well.
        held |= webPadButtons(pad.analogButton, pad.numButtons, pad.axis, pad.numAxes);
    }
    return held;
}

void WebPadSource::rumble(int ms) {
    // Pads whose browser offers a rumble motor (Chromium's dual-rumble).
    EM_ASM(
        {
            var pads = navigator.getGamepads ? navigator.getGamepads() : [];
            for (var i = 0; i < pads.length; ++i) {
                // Empty slots in the browser's list are null, so the entry is tested before its
                // motor is read.
                var motor = pads[i] && pads[i].vibrationActuator;
                if (motor && motor.playEffect)
                    motor
                        .playEffect('dual-rumble',
                                    {duration : $0, strongMagnitude : 0.75, weakMagnitude : 0.75})
                        .catch(function(){});
            }
        },
        ms);
}
