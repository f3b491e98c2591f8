// Timed key events for the headless runner. One event per line:
//   <frame> down|up <key>
// where <frame> is the update slot before which the event arrives (0 = before
// the first) and <key> is one of left up right down space esc return shift
// pause (the P key), a letter or digit (a .. z, 0 .. 9), f1 .. f12, or a pad
// button: pad_left pad_up pad_right pad_down (the D-pad),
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
// A keyboard key's name as the key callbacks report it: special or
// character, and its code.
bool keyboardKeyNamed(const std::string& key, bool& special, int& code);
// The PadButton bit of a pad button's name, or 0.
int padButtonNamed(const std::string& key);
