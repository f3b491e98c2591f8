/*
 * Tests for a usable X11 display by opening a connection and closing it at once; an empty string
 * means success, and requireDisplay() prints any other result to stderr and returns false.
 */
#include "platform/display_check.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

std::string displayProblem(const char* display) {
    const std::string needs = "KESTRO-BLAST needs an X11 display; ";
    if (!display || !display[0]) return needs + "DISPLAY is not set";
    Display* opened = XOpenDisplay(display);
    if (!opened) return needs + "cannot open display \"" + display + "\"";
    XCloseDisplay(opened);
    return std::string();
}

bool requireDisplay() {
    const std::string problem = displayProblem(std::getenv("DISPLAY"));
    if (problem.empty()) return true;
    std::fprintf(stderr, "%s\n", problem.c_str());
    return false;
}
