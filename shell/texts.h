// The texts that name keys, made from the bindings: with the default keys
// they are the game's own ("PRESS SPACE KEY", "    Z - SHOT    ").
#pragma once

#include <string>

struct KeyBindings;

struct KeyHintTexts {
    std::string pressStart; // the title's prompt
    std::string shot;       // the three help lines of the first stage phase,
    std::string hover;      // each 16 characters wide (more only if a name
    std::string zoom;       // cannot be shortened), centred
};

KeyHintTexts keyHintTexts(const KeyBindings& bindings);
