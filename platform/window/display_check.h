// Before freeglut opens the display: a clear message of our own when there
// is none, instead of the library's bare one.
#pragma once

#include <string>

// The line to show when the named X11 display (nullptr = unset) does not
// open, or "" when it does (the connection is then kept open).
std::string displayProblem(const char* display);
// Checks $DISPLAY; when it does not open, writes the line to standard error
// and returns false.
bool requireDisplay();
