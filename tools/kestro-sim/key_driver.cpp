#include "tools/kestro-sim/key_driver.h"

#include <map>
#include <utility>

#include "core/game.h"
#include "shell/keys.h"
#include "tools/kestro-sim/key_script.h"

void KeyDriver::send(Game& game, const std::string& key, bool down) {
    static const std::map<std::string, int> characters = {
        {"z", 'z'}, {"x", 'x'}, {"v", 'v'}, {"space", ' '}, {"esc", 27}, {"pause", 'p'}};
    static const std::map<std::string, int> specials = {{"left", SPECIAL_LEFT},
                                                        {"up", SPECIAL_UP},
                                                        {"right", SPECIAL_RIGHT},
                                                        {"down", SPECIAL_DOWN},
                                                        {"shift", SPECIAL_SHIFT_L}};
    if (int button = padButtonNamed(key)) {
        pad.held = down ? pad.held | button : pad.held & ~button;
    } else if (key == "shift") {
        // The window library reports SHIFT itself without modifier state.
        shift = down;
        if (down)
            specialDown(game, SPECIAL_SHIFT_L, false);
        else
            specialUp(game, SPECIAL_SHIFT_L, false);
    } else if (auto c = characters.find(key); c != characters.end()) {
        if (down)
            keyDown(game, c->second, shift);
        else
            keyUp(game, c->second, shift);
    } else if (auto s = specials.find(key); s != specials.end()) {
        if (down)
            specialDown(game, s->second, shift);
        else
            specialUp(game, s->second, shift);
    }
}

void KeyDriver::reach(Game& game, int wanted) {
    static const std::pair<int, const char*> bits[] = {
        {KEY_LEFT, "left"}, {KEY_UP, "up"}, {KEY_RIGHT, "right"}, {KEY_DOWN, "down"}, {KEY_Z, "z"},
        {KEY_X, "x"},       {KEY_V, "v"},   {KEY_SPACE, "space"}, {KEY_ESC, "esc"}};
    for (auto [bit, name] : bits) {
        bool want = wanted & bit, held = game.keys & bit;
        if (want != held) send(game, name, want);
    }
}
