// The window library's clock and window calls, behind a seam so that the
// frame loop runs the same under freeglut and headless in tests.
#pragma once

class WindowSystem {
  public:
    virtual ~WindowSystem() = default;
    virtual int elapsedMs() = 0; // milliseconds since the library started
    virtual void postRedisplay() = 0;
    virtual void swapBuffers() = 0;
    virtual void leaveMainLoop() = 0;
    // Whether a physical hover key is held now: SHIFT (never Caps Lock)
    // unless the key bindings name others.
    virtual bool shiftHeld() = 0;
    // Sleeps until elapsedMs() reaches `elapsed` (at once if it has): the
    // frame loop's wait for its next update. The headless clock jumps there.
    virtual void sleepUntilMs(int elapsed) = 0;
    // Fullscreen, for the options screen. A window system without it says
    // it cannot (the item is then left out).
    virtual bool canToggleFullscreen() { return false; }
    virtual bool fullscreen() { return false; }
    virtual void toggleFullscreen() {}
};

WindowSystem& windowSystem();
void setWindowSystem(WindowSystem* system); // not owned
