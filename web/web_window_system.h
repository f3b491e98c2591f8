// The window system of the web build: the browser's high-resolution clock,
// GLUT's modifier state for SHIFT, and no blocking sleep (the page's main loop
// is driven by animation frames instead). A page has nothing to quit to: ESC
// on the title leaves the title as it is.
#pragma once

#include "platform/window/window_system.h"

class WebWindowSystem : public WindowSystem {
  public:
    int elapsedMs() override;
    void postRedisplay() override {}
    void swapBuffers() override {} // the browser presents at the end of the frame
    void leaveMainLoop() override {}
    bool shiftHeld() override;
    void sleepUntilMs(int) override {}
};
