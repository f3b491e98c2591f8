#include "platform/window/display_check.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The checked connection stays open for the whole run: closing it could leave
// the X server without a client for a moment, and a server that resets then
// (as Xvfb does by default) would refuse freeglut's connection right after.
Display* checkedDisplay = nullptr;

} // namespace

std::string displayProblem(const char* display) {
    const std::string needs = "KESTRO-BLAST needs an X11 display; ";
    if (!display || !display[0]) return needs + "DISPLAY is not set";
    if (!checkedDisplay) checkedDisplay = XOpenDisplay(display);
    if (!checkedDisplay) return needs + "cannot open display \"" + display + "\"";
    return std::string();
}

bool requireDisplay() {
    const std::string problem = displayProblem(std::getenv("DISPLAY"));
    if (problem.empty()) return true;
    std::fprintf(stderr, "%s\n", problem.c_str());
    return false;
}
