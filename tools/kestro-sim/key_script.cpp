#include "tools/kestro-sim/key_script.h"

#include <algorithm>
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

bool isKnownKeyName(const std::string& key) {
    static const char* const names[] = {"left", "up",    "right", "down",  "z",    "x",
                                        "v",    "space", "esc",   "shift", "pause"};
    return padButtonNamed(key) != 0 ||
           std::any_of(std::begin(names), std::end(names), [&](const char* n) { return key == n; });
}

bool parseKeyScript(const std::string& text, std::vector<KeyEvent>& events, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::string frameText, action, key, extra;
        if (!(fields >> frameText)) continue;
        fields >> action >> key;
        bool valid = !key.empty() && !(fields >> extra);
        long frame = -1;
        if (valid) {
            size_t used = 0;
            try {
                frame = std::stol(frameText, &used);
            } catch (...) {
                used = 0;
            }
            valid = used == frameText.size() && frame >= 0 && frame <= 100000000;
        }
        valid = valid && (action == "down" || action == "up") && isKnownKeyName(key);
        if (!valid) {
            error = "line " + std::to_string(lineNumber) + ": expected '<frame> down|up <key>'";
            return false;
        }
        events.push_back({static_cast<int>(frame), action == "down", key});
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const KeyEvent& a, const KeyEvent& b) { return a.frame < b.frame; });
    return true;
}
