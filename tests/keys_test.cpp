/*
 * Checks how key codes become bits of the game's key word, and how key events change that word and
 * the player's hovering. The two mapping functions are tried on every code from 0 to 255, then
 * scripted events are sent to a test game and both values compared after each one. Nothing here
 * installs bindings, so the event tests rely on the default ones being in force.
 */
#include <gtest/gtest.h>

#include <vector>

#include "machines/player.h"
#include "shell/keys.h"
#include "support/test_game.h"

// At most one of the conditions matches a given code, so each character has one bit or none.
TEST(KeyMapping, EveryCharacterMapsToItsBitOrToNothing) {
    for (int c = 0; c < 256; ++c) {
        int expected = 0;
        if (c == 'Z' || c == 'z') expected = KEY_Z;
        if (c == 'X' || c == 'x') expected = KEY_X;
        if (c == 'V' || c == 'v') expected = KEY_V;
        if (c == ' ') expected = KEY_SPACE;
        if (c == 27) expected = KEY_ESC;
        EXPECT_EQ(characterKeyBit(c), expected) << "character " << c;
    }
    // Only the low 8 bits count.
    EXPECT_EQ(characterKeyBit(0x100 | 'z'), KEY_Z);
    // The low byte is 'a', which has no bit, so this shows that the higher bit adds nothing of its
    // own.
    EXPECT_EQ(characterKeyBit(0x100 | 'a'), 0);
}

// SHIFT, codes 112 and 113, must give 0 here too: it acts on hovering through the special key
// events and has no bit in the key word.
TEST(KeyMapping, OnlyTheArrowsAreSpecialKeyBits) {
    for (int code = 0; code < 256; ++code) {
        int expected = code == 100   ? KEY_LEFT
                       : code == 101 ? KEY_UP
                       : code == 102 ? KEY_RIGHT
                       : code == 103 ? KEY_DOWN
                                     : 0;
        EXPECT_EQ(specialKeyBit(code), expected) << "special " << code;
    }
}

namespace {

enum EventKind { Down, Up, SpecialDown, SpecialUp };

// Expected values are the full state after the event, so bits from earlier steps stay listed until
// their key is released.
struct Step {
    EventKind kind;
    int code;
    // Passed to the handler as given and may disagree with the key itself: a SHIFT release can
    // still arrive with true.
    bool shift; // physical SHIFT held at the event
    int keys;   // key word after the event
    bool hovering;
};

struct Scenario {
    const char* name;
    // Lets a scenario begin with keys already held, such as KEY_LEFT, to show that releasing x
    // leaves it alone.
    int startKeys;
    bool startHovering;
    std::vector<Step> steps;
};

const int kShiftL = 112, kShiftR = 113, kCtrlL = 114, kAltL = 116, kF1 = 1;

} // namespace

// SHIFT alone does not start hovering; an arrow or F1 pressed with it does. CTRL or ALT ends
// hovering even with SHIFT held, and the next arrow under SHIFT starts it again.
TEST(KeyEvents, SequencesSetTheKeyWordAndHovering) {
    const Scenario scenarios[] = {
        {"Z down, z up", 0, false, {{Down, 'Z', false, KEY_Z, false}, {Up, 'z', false, 0, false}}},
        {"z down, Z up", 0, false, {{Down, 'z', false, KEY_Z, false}, {Up, 'Z', false, 0, false}}},
        {"repeat and foreign key-up change nothing",
         KEY_LEFT,
         false,
         {{Up, 'x', false, KEY_LEFT, false},
          {Down, 'v', false, KEY_LEFT | KEY_V, false},
          {Down, 'V', false, KEY_LEFT | KEY_V, false},
          {Up, 'v', false, KEY_LEFT, false}}},
        {"left and right together",
         0,
         false,
         {{SpecialDown, 100, false, KEY_LEFT, false},
          {SpecialDown, 102, false, KEY_LEFT | KEY_RIGHT, false},
          {SpecialUp, 100, false, KEY_RIGHT, false},
          {SpecialUp, 102, false, 0, false}}},
        {"SHIFT then arrow hovers; SHIFT release ends it at once",
         0,
         false,
         {{SpecialDown, kShiftL, true, 0, false},
          {SpecialDown, 101, true, KEY_UP, true},
          {SpecialDown, 101, true, KEY_UP, true}, // repeat
          // The library still reports SHIFT on its own release event.
          {SpecialUp, kShiftL, true, KEY_UP, false},
          {SpecialUp, 101, false, 0, false}}},
        {"right SHIFT released while the query says released",
         0,
         true,
         {{SpecialUp, kShiftR, false, 0, false}}},
        {"F1 with SHIFT hovers without a key bit", 0, false, {{SpecialDown, kF1, true, 0, true}}},
        {"CTRL or ALT while hovering ends it",
         KEY_UP,
         true,
         {{SpecialDown, kCtrlL, true, KEY_UP, false},
          {SpecialDown, 101, true, KEY_UP, true},
          {SpecialDown, kAltL, true, KEY_UP, false}}},
        {"keys outside the table",
         KEY_X,
         false,
         {{Down, 'a', false, KEY_X, false},
          {Down, 26, false, KEY_X, false}, // CTRL+Z is not Z
          {Up, 'a', false, KEY_X, false}}},
        {"space and escape",
         0,
         false,
         {{Down, ' ', false, KEY_SPACE, false},
          {Down, 27, false, KEY_SPACE | KEY_ESC, false},
          {Up, ' ', false, KEY_ESC, false}}},
    };

    TestGame t;
    Game& game = *t.game;
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        // All scenarios share one game, so both values are overwritten here; the last may have
        // left a key down, as "space and escape" does with KEY_ESC.
        game.keys = s.startKeys;
        game.player->hovering = s.startHovering;
        int index = 0;
        for (const Step& step : s.steps) {
            switch (step.kind) {
            case Down:
                keyDown(game, step.code, step.shift);
                break;
            case Up:
                keyUp(game, step.code, step.shift);
                break;
            case SpecialDown:
                specialDown(game, step.code, step.shift);
                break;
            case SpecialUp:
                specialUp(game, step.code, step.shift);
                break;
            }
            // A failure does not stop the scenario. Steps build on each other, so the first one
            // reported is the one to look into.
            EXPECT_EQ(game.keys, step.keys) << "step " << index;
            EXPECT_EQ(game.player->hovering, step.hovering) << "step " << index;
            ++index;
        }
    }
}

// Starts out hovering and releases z with SHIFT up, which would end hovering if z followed the
// rule for arrows. A character key bound to a direction does follow that rule.
TEST(KeyEvents, CharacterKeysLeaveHoveringAlone) {
    TestGame t;
    t.game->player->hovering = true;
    keyDown(*t.game, 'z', true);
    keyUp(*t.game, 'z', false);
    EXPECT_TRUE(t.game->player->hovering);
}
