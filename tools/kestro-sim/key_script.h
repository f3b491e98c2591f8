// Timed key events for the headless runner. One event per line:
//   <frame> down|up <key>
// where <frame> is the update before which the event arrives (0 = before the
// first update) and <key> is one of left up right down z x v space esc shift.
// '#' starts a comment; blank lines are ignored.
#pragma once

#include <string>
#include <vector>

struct KeyEvent {
    int frame;
    bool down;
    std::string key;
};

// Parses a script; on failure returns false and describes the line in `error`.
bool parseKeyScript(const std::string& text, std::vector<KeyEvent>& events, std::string& error);
bool isKnownKeyName(const std::string& key);
