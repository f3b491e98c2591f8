/*
 * Polls the X input focus, at most once per kIntervalMs, and reports a loss once, when the game
 * window held focus at the previous completed check but no longer does.
 */
#include "platform/window/focus_watch.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include "platform/window/glut_window_system.h"

bool FocusWatch::lost(int nowMs) {
    if (nowMs - askedMs_ < kIntervalMs) return false;
    askedMs_ = nowMs;
    Display* display = gameDisplay();
    const GLXDrawable window = glXGetCurrentDrawable(); // the game's only window
    if (!display || window == None) return false;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    const bool held = focus == window;
    const bool lostNow = held_ && !held;
    held_ = held;
    return lostNow;
}
