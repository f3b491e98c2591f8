#include "platform/message_box.h"

#include <cstdio>
#include <string>

// No modal dialog on this platform: the caption and the text go to standard
// error as one line, and the call returns at once.
void showMessageBox(const char* caption, const char* text) {
    std::string line = caption ? caption : "";
    line += ": ";
    line += text ? text : "";
    for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}
