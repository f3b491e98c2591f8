#include "platform/files/message_box.h"

#include <unistd.h>

#include <string>

#include "platform/files/immediate_write.h"

namespace {
int dropped = 0;
} // namespace

// No modal dialog on this platform: the caption and the text go to standard
// error as one line, and the call returns at once. A line standard error
// cannot take at once (a full pipe, a stopped terminal) is dropped.
void showMessageBox(const char* caption, const char* text) {
    std::string line = caption ? caption : "";
    line += ": ";
    line += text ? text : "";
    for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    line += '\n';
    if (!writeImmediately(STDERR_FILENO, line.data(), line.size())) ++dropped;
}

int droppedMessages() {
    return dropped;
}
