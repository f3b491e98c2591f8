// settings.ini's [keys] section, read as the game reads it, and what the
// resulting bindings make of key events.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>
#include <vector>

#include "machines/player.h"
#include "settings/key_bindings.h"
#include "settings/settings.h"
#include "shell/input.h"
#include "shell/keys.h"
#include "shell/pause.h"
#include "support/test_game.h"

namespace {

// A key as the callbacks see it and the actions it should do.
struct Expect {
    bool special;
    int code;
    int actions; // 1 << KeyAction bits
};

constexpr int bit(KeyAction a) {
    return 1 << a;
}

// Today's keys: what every file without a [keys] line must give.
const std::vector<Expect> kDefaults = {
    {false, 'z', bit(ActionShot)},
    {false, 'Z', bit(ActionShot)},
    {false, 'x', bit(ActionMissile)},
    {false, 'X', bit(ActionMissile)},
    {false, 'v', bit(ActionZoom)},
    {false, 'V', bit(ActionZoom)},
    {false, ' ', bit(ActionStart)},
    {false, 27, bit(ActionBack)},
    {false, 'p', bit(ActionPause)},
    {false, 'P', bit(ActionPause)},
    {true, 100, bit(ActionLeft)},
    {true, 101, bit(ActionUp)},
    {true, 102, bit(ActionRight)},
    {true, 103, bit(ActionDown)},
    {true, 112, bit(ActionHover)},
    {true, 113, bit(ActionHover)},
    {false, 'w', 0},
    {false, 'q', 0},
    {false, 26, 0}, // CTRL+Z
    {true, 11, 0},  // F11
};

struct Case {
    const char* name;
    const char* text;
    std::vector<const char*> messages; // a part of each message, in order
    std::vector<Expect> keys;          // beyond the defaults that still hold
    bool defaultsHold;                 // every default key still does its own
};

int actionsOf(const KeyBindings& b, const Expect& e) {
    return e.special ? b.special[e.code] : b.character[e.code];
}

} // namespace

TEST(KeyBindingsFile, ReadsEachActionsKeysOrItsDefault) {
    const Case cases[] = {
        {"no file", "", {}, {}, true},
        {"defaults written out",
         "[keys]\nleft = Left\nup = Up\nright = Right\ndown = Down\nshot = z\nmissile = x\n"
         "zoom = v\nhover = Shift_L, Shift_R\nstart = space\nback = Escape\npause = p\n",
         {},
         {},
         true},
        {"AZERTY: Z and X sit where W and X are",
         "[keys]\nshot = w\nzoom = c\n",
         {},
         {{false, 'w', bit(ActionShot)},
          {false, 'W', bit(ActionShot)},
          {false, 'z', 0},
          {false, 'c', bit(ActionZoom)},
          {false, 'v', 0},
          {false, 'x', bit(ActionMissile)}},
         false},
        {"QWERTZ: Y in place of Z",
         "[keys]\nshot = y\n",
         {},
         {{false, 'y', bit(ActionShot)}, {false, 'Y', bit(ActionShot)}, {false, 'z', 0}},
         false},
        {"two keys for one action, spaces around",
         "[keys]\nshot =  z ,w\nleft = Left, a\n",
         {},
         {{false, 'z', bit(ActionShot)},
          {false, 'w', bit(ActionShot)},
          {false, 'a', bit(ActionLeft)},
          {true, 100, bit(ActionLeft)}},
         false},
        {"one key for two actions",
         "[keys]\nshot = space\n",
         {},
         {{false, ' ', bit(ActionShot) | bit(ActionStart)}, {false, 'z', 0}},
         false},
        {"unknown key name keeps the action's default",
         "[keys]\nshot = w, nosuchkey\nzoom = c\n",
         {"settings.ini:2: bad value \"w, nosuchkey\" for shot"},
         {{false, 'w', 0}, {false, 'c', bit(ActionZoom)}, {false, 'v', 0}},
         false},
        {"unknown action",
         "[keys]\njump = j\n",
         {"settings.ini:2: unknown key \"jump\""},
         {{false, 'j', 0}},
         true},
        {"F11 refused",
         "[keys]\npause = F11\n",
         {"bad value \"F11\" for pause"},
         {{true, 11, 0}},
         true},
        {"a key the game never hears", "[keys]\nback = KP_Enter\n", {"for back"}, {}, true},
        {"garbage",
         "[keys]\n%%%\nshot\n= z\nshot = ,\nmissile =\n",
         {"settings.ini:2:", "settings.ini:3:", "settings.ini:4:", "settings.ini:5:",
          "settings.ini:6:"},
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsRead read = parseSettings(c.text, "settings.ini");
        ASSERT_EQ(read.messages.size(), c.messages.size());
        for (size_t i = 0; i < c.messages.size(); ++i)
            EXPECT_NE(read.messages[i].find(c.messages[i]), std::string::npos) << read.messages[i];
        const KeyBindings b = bindKeys(read.values.keys);
        if (c.defaultsHold) {
            for (const Expect& e : kDefaults)
                EXPECT_EQ(actionsOf(b, e), e.actions) << (e.special ? "special " : "") << e.code;
        }
        for (const Expect& e : c.keys)
            EXPECT_EQ(actionsOf(b, e), e.actions) << (e.special ? "special " : "") << e.code;
        // A list once read is written back as it was.
        if (c.messages.empty()) {
            const Settings again = parseSettings(settingsText("", read.values), "again").values;
            EXPECT_EQ(again.keys.list[ActionShot], read.values.keys.list[ActionShot]);
        }
    }
}

TEST(KeyBindingsFile, HoverKeysAreTheOnesAskedAbout) {
    KeyLists lists;
    EXPECT_EQ(bindKeys(lists).hoverKeyCount, 2);
    EXPECT_EQ(bindKeys(lists).hoverKeysyms[0], unsigned(XK_Shift_L));
    lists.list[ActionHover] = std::string("c");
    const KeyBindings b = bindKeys(lists);
    ASSERT_EQ(b.hoverKeyCount, 1);
    EXPECT_EQ(b.hoverKeysyms[0], unsigned(XK_c));
    EXPECT_EQ(b.special[112], 0) << "SHIFT no longer hovers";
}

TEST(KeyBindingsEvents, RemappedKeysDriveTheGameAsTheDefaultsDo) {
    TestGame t;
    Game& game = *t.game;
    resetInput();
    resetPause();
    KeyLists lists;
    lists.list[ActionShot] = std::string("w");
    lists.list[ActionUp] = std::string("Up, e");
    lists.list[ActionPause] = std::string("F12");
    setKeyBindings(bindKeys(lists));

    keyDown(game, 'w', false);
    EXPECT_EQ(game.keys, KEY_Z);
    keyDown(game, 'z', false);
    EXPECT_EQ(game.keys, KEY_Z) << "z is no longer a key of the game";
    keyUp(game, 'W', false);
    EXPECT_EQ(game.keys, 0);

    // A direction on a character key steers under the SHIFT rule.
    keyDown(game, 'E', true);
    EXPECT_EQ(game.keys, KEY_UP);
    EXPECT_TRUE(game.player->hovering);
    keyUp(game, 'e', false);
    EXPECT_FALSE(game.player->hovering);

    keyDown(game, 'p', false);
    EXPECT_EQ(pauseControl.presses, 0) << "p is free again";
    specialDown(game, 12, false); // F12
    EXPECT_EQ(pauseControl.presses, 1);
    EXPECT_EQ(game.keys, 0);

    setKeyBindings(bindKeys(KeyLists()));
    resetInput();
    resetPause();
}
