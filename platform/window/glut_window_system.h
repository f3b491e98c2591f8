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
    // From the physical keys bound to hover (Shift_L and Shift_R unless
    // settings.ini says otherwise), so Caps Lock never counts.
    bool shiftHeld() override;
    void sleepUntilMs(int elapsed) override;

    // The hover keys' X keysyms and their number, owned by the key bindings,
    // which the desktop entry points these at before the first key arrives
    // (so a change of binding counts at once); unset, no key counts.
    const unsigned long* hoverKeysyms = nullptr;
    const int* hoverKeyCount = nullptr;

    // As F11: the window's mode, and settings.ini's fullscreen written,
    // through the two functions the desktop entry points these at (unset,
    // there is no toggle).
    bool canToggleFullscreen() override { return toggleWindowFullscreen != nullptr; }
    bool fullscreen() override { return windowFullscreen && windowFullscreen(); }
    void toggleFullscreen() override {
        if (toggleWindowFullscreen) toggleWindowFullscreen();
    }
    void (*toggleWindowFullscreen)() = nullptr;
    bool (*windowFullscreen)() = nullptr;
};

// The X display of the game's window: freeglut's own connection when its GL
// context is current, otherwise a connection of our own opened once. nullptr
// when there is no display.
Display* gameDisplay();
