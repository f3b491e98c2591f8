// Sends the key events a keyboard would deliver, through the same key
// functions as the window library's callbacks, and holds the pad's buttons.
#pragma once

#include <string>

#include "platform/pads/pad_source.h"

class Game;

struct KeyDriver {
    bool shift = false;
    HeldPadSource pad;

    // One event for a key of a key script (see key_script.h); other names
    // are ignored.
    void send(Game& game, const std::string& key, bool down);
    // Held keys repeat, so a key wanted but not in the key word goes down again.
    void reach(Game& game, int wanted);
};
