/*
 * Turns script text into events ordered by frame, and key names into pad bits or keyboard codes.
 * The parser accepts a key through the same two lookups that KeyDriver::send uses, so both agree
 * on the names. The first bad line ends parsing, leaving events from earlier lines in the vector,
 * not yet sorted.
 */
#include "tools/kestro-sim/key_script.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "platform/pads/pad_source.h"

int padButtonNamed(const std::string& key) {
    static const std::pair<const char*, int> buttons[] = {
        {"pad_left", PAD_LEFT},        {"pad_up", PAD_UP},
        {"pad_right", PAD_RIGHT},      {"pad_down", PAD_DOWN},
        {"pad_a", PAD_SOUTH},          {"pad_b", PAD_EAST},
        {"pad_x", PAD_WEST},           {"pad_y", PAD_NORTH},
        {"pad_lb", PAD_LEFT_SHOULDER}, {"pad_rb", PAD_RIGHT_SHOULDER},
        {"pad_lt", PAD_LEFT_TRIGGER},  {"pad_rt", PAD_RIGHT_TRIGGER},
        {"pad_start", PAD_START},      {"pad_back", PAD_BACK},
    };
    for (auto [name, bit] : buttons)
        if (key == name) return bit;
    return 0;
}

// Writes special and code when it returns true; on an unknown name both keep the caller's values.
bool keyboardKeyNamed(const std::string& key, bool& special, int& code) {
    // The window library's codes: characters as themselves, special keys
    // F1 = 1 .. F12 = 12, the arrows 100-103, left SHIFT 112.
    static const struct {
        const char* name;
        bool special;
        int code;
    } named[] = {{"left", true, 100}, {"up", true, 101},     {"right", true, 102},
                 {"down", true, 103}, {"shift", true, 112},  {"space", false, ' '},
                 {"esc", false, 27},  {"return", false, 13}, {"pause", false, 'p'}};
    for (const auto& n : named) {
        if (key == n.name) {
            special = n.special;
            code = n.code;
            return true;
        }
    }
    if (key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= '0' && key[0] <= '9'))) {
        special = false;
        code = key[0];
        return true;
    }
    // At most two digits without a leading zero, so f01 is refused here, while f13 passes and
    // fails the range test below.
    const bool digits =
        key.size() >= 2 && key.size() <= 3 && key[1] != '0' &&
        std::all_of(key.begin() + 1, key.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits && key[0] == 'f') {
        const int number = std::atoi(key.c_str() + 1);
        if (number >= 1 && number <= 12) {
            special = true;
            code = number;
            return true;
        }
    }
    return false;
}

bool isKnownKeyName(const std::string& key) {
    bool special = false;
    int code = 0;
    return padButtonNamed(key) != 0 || keyboardKeyNamed(key, special, code);
}

bool parseKeyScript(const std::string& text, std::vector<KeyEvent>& events, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::string frameText, action, key, extra;
        if (!(fields >> frameText)) continue;
        fields >> action >> key;
        // A missing field leaves key empty, and a fourth field makes the line invalid.
        bool valid = !key.empty() && !(fields >> extra);
        long frame = -1;
        if (valid) {
            size_t used = 0;
            try {
                frame = std::stol(frameText, &used);
            } catch (...) {
                used = 0;
            }
            // The whole field must be number: 12x uses 2 of 3 characters and fails. After an
            // exception used is 0, which can't match, as frameText is never empty here. The upper
            // bound keeps the later cast to int in range.
            valid = used == frameText.size() && frame >= 0 && frame <= 100000000;
        }
        valid = valid && (action == "down" || action == "up") && isKnownKeyName(key);
        if (!valid) {
            error = "line " + std::to_string(lineNumber) + ": expected '<frame> down|up <key>'";
            return false;
        }
        events.push_back({static_cast<int>(frame), action == "down", key});
    }
    // The main loop stops at the first event of a later frame, so order matters. Stability keeps a
    // down and up of one frame as written.
    std::stable_sort(events.begin(), events.end(),
                     [](const KeyEvent& a, const KeyEvent& b) { return a.frame < b.frame; });
    return true;
}
