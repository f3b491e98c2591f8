/*
 * Routes named keys either into the pad's held mask or through the game's key functions. Reaching
 * a wanted key word sends an event for each listed key whose state differs.
 */
#include "tools/kestro-sim/key_driver.h"

#include <utility>

#include "core/game.h"
#include "shell/keys.h"
#include "tools/kestro-sim/key_script.h"

void KeyDriver::send(Game& game, const std::string& key, bool down) {
    bool special = false;
    int code = 0;
    // The shift test must stay ahead of keyboardKeyNamed, which also knows that name but would
    // leave the shift flag unchanged.
    if (int button = padButtonNamed(key)) {
        pad.held = down ? pad.held | button : pad.held & ~button;
    } else if (key == "shift") {
        // The window library reports SHIFT itself without modifier state.
        shift = down;
        if (down)
            specialDown(game, SPECIAL_SHIFT_L, false);
        else
            specialUp(game, SPECIAL_SHIFT_L, false);
    } else if (keyboardKeyNamed(key, special, code)) {
        if (special)
            down ? specialDown(game, code, shift) : specialUp(game, code, shift);
        else
            down ? keyDown(game, code, shift) : keyUp(game, code, shift);
    }
}

void KeyDriver::reach(Game& game, int wanted) {
    static const std::pair<int, const char*> bits[] = {
        {KEY_LEFT, "left"}, {KEY_UP, "up"}, {KEY_RIGHT, "right"}, {KEY_DOWN, "down"}, {KEY_Z, "z"},
        {KEY_X, "x"},       {KEY_V, "v"},   {KEY_SPACE, "space"}, {KEY_ESC, "esc"}};
    // With left held and left plus z wanted, just z goes down; wanted bits outside this table are
    // ignored.
    for (auto [bit, name] : bits) {
        bool want = wanted & bit, held = game.keys & bit;
        if (want != held) send(game, name, want);
    }
}
