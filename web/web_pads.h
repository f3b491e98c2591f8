// Gamepads of the web build: the browser's Gamepad API, every pad it lists
// read before each update, so a pad plugged in before or during play counts
// from the next update on. Pads with the standard mapping have the desktop's
// layout; other pads are read by the same button and axis numbers, which most
// of them share.
#pragma once

#include "platform/pads/pad_source.h"

class WebPadSource : public PadSource {
  public:
    // The page's touch controls, read with the pads: PadButton bits, and the
    // stick (-1..1, y growing downwards).
    int touchButtons = 0;
    double touchStick[2] = {0, 0};

    int poll() override;
    void rumble(int ms) override;
};

// The pad word of one pad from its buttons' values (0..1, the standard
// mapping's order) and its first two axes (-1..1, y growing downwards).
int webPadButtons(const double* buttons, int buttonCount, const double* axes, int axisCount);
