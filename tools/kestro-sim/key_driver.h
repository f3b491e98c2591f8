// Sends the key events a keyboard would deliver, through the same key
// functions as the window library's callbacks.
#pragma once

#include <string>

class Game;

struct KeyDriver {
    bool shift = false;

    // One event for a key of a key script (left up right down z x v space esc
    // shift); other names are ignored.
    void send(Game& game, const std::string& key, bool down);
    // Held keys repeat, so a key wanted but not in the key word goes down again.
    void reach(Game& game, int wanted);
};
