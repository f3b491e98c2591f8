// Timed key events for the headless runner. One event per line:
//   <frame> down|up <key>
// where <frame> is the update slot before which the event arrives (0 = before
// the first) and <key> is one of left up right down z x v space esc shift
// pause, or a pad button: pad_left pad_up pad_right pad_down (the D-pad),
// pad_a pad_b pad_x pad_y (south, east, west, north), pad_lb pad_rb pad_lt
// pad_rt (shoulders, triggers), pad_start pad_back.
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
// The PadButton bit of a pad button's name, or 0.
int padButtonNamed(const std::string& key);
