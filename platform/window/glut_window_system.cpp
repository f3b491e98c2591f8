#include "platform/window/glut_window_system.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <ctime>

Display* gameDisplay() {
    if (Display* current = glXGetCurrentDisplay()) return current;
    static Display* own = XOpenDisplay(nullptr);
    return own;
}

int GlutWindowSystem::elapsedMs() {
    return glutGet(GLUT_ELAPSED_TIME);
}

void GlutWindowSystem::postRedisplay() {
    glutPostRedisplay();
}

void GlutWindowSystem::swapBuffers() {
    glutSwapBuffers();
}

void GlutWindowSystem::leaveMainLoop() {
    glutLeaveMainLoop();
}

bool GlutWindowSystem::shiftHeld() {
    Display* display = gameDisplay();
    if (!display) return false;
    if (!hoverKeysyms || !hoverKeyCount) return false;
    char keymap[32];
    XQueryKeymap(display, keymap);
    for (int i = 0; i < *hoverKeyCount; ++i) {
        const KeyCode code = XKeysymToKeycode(display, hoverKeysyms[i]);
        if (code != 0 && (keymap[code / 8] & (1 << (code % 8))) != 0) return true;
    }
    return false;
}

// The clock counts whole milliseconds, so the last one is slept in short
// slices: polling it (every idle call reading the clock and the X queue)
// cost the main thread more than 0.5 ms a frame on the title screen.
void GlutWindowSystem::sleepUntilMs(int elapsed) {
    const long long kSliceNs = 250000; // 0.25 ms: the update starts at most this late
    for (int left = elapsed - elapsedMs(); left > 0; left = elapsed - elapsedMs()) {
        const long long ns = left > 1 ? (left - 1) * 1000000LL : kSliceNs;
        timespec t{static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
        nanosleep(&t, nullptr);
    }
}
