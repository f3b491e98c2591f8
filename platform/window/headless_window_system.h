// A window system without a window: its clock is whatever the test sets, and
// every request is only counted.
#pragma once

#include "platform/window/window_system.h"

class HeadlessWindowSystem : public WindowSystem {
  public:
    int now = 0;               // milliseconds, set by the test
    int redisplays = 0;        // postRedisplay calls
    int swaps = 0;             // swapBuffers calls
    int leaveRequests = 0;     // leaveMainLoop calls
    bool shift = false;        // answer of shiftHeld
    int sleepCalls = 0;        // sleepUntilMs calls that had to wait
    int sleptMs = 0;           // total milliseconds slept
    bool isFullscreen = false; // flipped by toggleFullscreen

    int elapsedMs() override { return now; }
    void postRedisplay() override { ++redisplays; }
    void swapBuffers() override { ++swaps; }
    void leaveMainLoop() override { ++leaveRequests; }
    bool shiftHeld() override { return shift; }
    // Sleeping moves the clock to exactly the time asked for.
    void sleepUntilMs(int elapsed) override;
    bool canToggleFullscreen() override { return true; }
    bool fullscreen() override { return isFullscreen; }
    void toggleFullscreen() override { isFullscreen = !isFullscreen; }
};
