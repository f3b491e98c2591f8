// The window system over freeglut and the X11 display it runs on.
#pragma once

#include "platform/window/window_system.h"

typedef struct _XDisplay Display;

class GlutWindowSystem : public WindowSystem {
  public:
    int elapsedMs() override;
    void postRedisplay() override;
    void swapBuffers() override;
    void leaveMainLoop() override;
    // From the physical Shift_L / Shift_R keys, so Caps Lock never counts.
    bool shiftHeld() override;
    void sleepUntilMs(int elapsed) override;
};

// The X display of the game's window: freeglut's own connection when its GL
// context is current, otherwise a connection of our own opened once. nullptr
// when there is no display.
Display* gameDisplay();
