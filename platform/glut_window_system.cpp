/*
 * Passes timing, redraw, swap and exit to freeglut, but reads held keys straight from the X server
 * over the connection gameDisplay() finds.
 */
#include "platform/glut_window_system.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <ctime>

#include "platform/key_bindings.h"

Display* gameDisplay() {
    if (Display* current = glXGetCurrentDisplay()) return current;
    // Tried once and kept open; a failed attempt is remembered as null too.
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
    const KeyBindings& bindings = keyBindings();
    char keymap[32];
    XQueryKeymap(display, keymap);
    for (int i = 0; i < bindings.hoverKeyCount; ++i) {
        const KeyCode code = XKeysymToKeycode(display, bindings.hoverKeysyms[i]);
        // The keymap holds one bit per key code: code 50 is bit 2 of byte 6. Code 0 means the
        // keyboard has no such key.
        if (code != 0 && (keymap[code / 8] & (1 << (code % 8))) != 0) return true;
    }
    return false;
}

void GlutWindowSystem::sleepMs(int ms) {
    if (ms <= 0) return;
    // 1500 ms becomes 1 s and 500000000 ns.
    timespec t{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}
