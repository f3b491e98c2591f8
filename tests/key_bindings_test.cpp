// settings.ini's [keys] section, read as the game reads it, and what the
// resulting bindings make of key events.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>

#include <string>
#include <vector>

#include "machines/player.h"
#include "settings/key_bindings.h"
#include "settings/settings.h"
#include "shell/input.h"
#include "shell/keys.h"
#include "shell/pause.h"
#include "shell/texts.h"
#include "support/test_game.h"
#include "text/dot_text.h"
#include "text/glyph_font.h"

namespace {

// A key as the callbacks see it and the actions it should do.
struct Expect {
    // Picks the table that actionsOf reads, so one number can mean two keys: 112 is 'p' in the
    // character table and a hover key in the special one.
    bool special;
    int code;
    // The whole mask is compared, not single bits: 0 demands that the key does nothing, and a key
    // shared by two actions must carry both bits.
    int actions; // 1 << KeyAction bits
};

// KeyAction values are bit positions, so they need this shift before they can be combined with |
// or compared with a table entry.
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
    // The number of messages must match exactly. An empty list also turns on the write-back check
    // at the end of the loop.
    std::vector<const char*> messages; // a part of each message, in order
    std::vector<Expect> keys;          // beyond the defaults that still hold
    // Covers the kDefaults entries that expect 0 too, so a case that gives 'w' an action has to
    // set this to false, even if no default key moves.
    bool defaultsHold;                 // every default key still does its own
};

// The code is a direct index, so it has to lie within the table that the special flag selects.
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
        // Fatal because the loop below indexes read.messages by the expected count. A mismatch
        // ends the test, so later cases do not run.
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
            // Only the shot list is compared after the round trip, and any messages from the
            // second read are dropped.
            const Settings again = parseSettings(settingsText("", read.values), "again").values;
            EXPECT_EQ(again.keys.list[ActionShot], read.values.keys.list[ActionShot]);
        }
    }
}

TEST(KeyBindingsFile, HoverKeysAreTheOnesAskedAbout) {
    KeyLists lists;
    EXPECT_EQ(bindKeys(lists).hoverKeyCount, 2);
    EXPECT_EQ(bindKeys(lists).hoverKeysyms[0], unsigned(XK_Shift_L));
    // Assigning a list replaces the default one instead of adding to it, so both Shift keys lose
    // the action and the count falls from 2 to 1.
    lists.list[ActionHover] = std::string("c");
    const KeyBindings b = bindKeys(lists);
    // Fatal, so that entry 0 is read only when the count says it is filled.
    ASSERT_EQ(b.hoverKeyCount, 1);
    EXPECT_EQ(b.hoverKeysyms[0], unsigned(XK_c));
    EXPECT_EQ(b.special[112], 0) << "SHIFT no longer hovers";
}

TEST(KeyBindingsEvents, RemappedKeysDriveTheGameAsTheDefaultsDo) {
    TestGame t;
    Game& game = *t.game;
    // Input state, pause state and bindings are set through free functions, not through the game
    // object, so they are reset before the first event and again at the end.
    resetInput();
    resetPause();
    KeyLists lists;
    lists.list[ActionShot] = std::string("w");
    // Up has to be named again to stay bound beside e, because the list replaces the default.
    lists.list[ActionUp] = std::string("Up, e");
    lists.list[ActionPause] = std::string("F12");
    setKeyBindings(bindKeys(lists));

    // game.keys holds the flag of the action, not of the key pressed, so w raises KEY_Z.
    keyDown(game, 'w', false);
    EXPECT_EQ(game.keys, KEY_Z);
    keyDown(game, 'z', false);
    EXPECT_EQ(game.keys, KEY_Z) << "z is no longer a key of the game";
    // Pressed as 'w' and released as 'W', as happens when SHIFT goes down in between; the release
    // must still clear the same flag.
    keyUp(game, 'W', false);
    EXPECT_EQ(game.keys, 0);

    // A direction on a character key steers under the SHIFT rule.
    keyDown(game, 'E', true);
    EXPECT_EQ(game.keys, KEY_UP);
    EXPECT_TRUE(game.player->hovering);
    // The release arrives in lower case with the last argument false, which ends hovering. The
    // check for 0 further down shows that KEY_UP went with it.
    keyUp(game, 'e', false);
    EXPECT_FALSE(game.player->hovering);

    keyDown(game, 'p', false);
    EXPECT_EQ(pauseControl.presses, 0) << "p is free again";
    specialDown(game, 12, false); // F12
    EXPECT_EQ(pauseControl.presses, 1);
    EXPECT_EQ(game.keys, 0);

    // The checks above are all non-fatal, so a failing one still reaches these lines and later
    // tests start with the default bindings.
    setKeyBindings(bindKeys(KeyLists()));
    resetInput();
    resetPause();
}

TEST(KeyHints, NameTheFirstKeyInLettersTheFontHas) {
    // Only the first key of a list counts, and long names are cut to seven characters:
    // "adiaeresis" becomes "ADIAERE". An unknown name or an empty list gives an empty hint.
    const struct {
        const char* list;
        const char* hint;
    } cases[] = {
        {"z", "Z"},
        {"Z", "Z"},
        {"w, z", "W"},
        {"5", "5"},
        {"space", "SPACE"},
        {"Return", "ENTER"},
        {"Shift_L, Shift_R", "SHIFT"},
        {"Control_R", "CTRL"},
        {"Prior", "PGUP"},
        {"F12", "F12"},
        {"comma", "COMMA"},
        {"minus", "MINUS"},
        {"adiaeresis", "ADIAERE"},
        {"nosuchkey", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyHintName(c.list), c.hint) << c.list;

    // Every key the game can read has a name of at most seven drawable
    // characters: Latin-1 by its X name, the rest of the keys the callbacks see.
    std::vector<std::string> names;
    // The range has codes without a name, for which XKeysymToString returns null; those must be
    // skipped, as a std::string cannot be built from null.
    for (KeySym sym = XK_space; sym <= XK_ydiaeresis; ++sym)
        if (const char* name = XKeysymToString(sym)) names.push_back(name);
    for (const char* name :
         {"Escape",  "Return",  "Tab",       "BackSpace", "Delete", "Left",   "Up",       "Right",
          "Down",    "Prior",   "Next",      "Home",      "End",    "Insert", "Num_Lock", "Begin",
          "Shift_L", "Shift_R", "Control_L", "Control_R", "Alt_L",  "Alt_R",  "F1",       "F10"})
        names.push_back(name);
    // Keeps the loop below from passing on too few names: 24 are added by hand, so at least 167
    // must come from the Latin-1 range.
    ASSERT_GT(names.size(), 190u);
    for (const std::string& name : names) {
        if (!validKeyList(name)) continue;
        const std::string hint = keyHintName(name);
        // An empty hint would pass the length check and give the glyph loop nothing to test.
        ASSERT_FALSE(hint.empty()) << name;
        EXPECT_LE(hint.size(), 7u) << name;
        unsigned char bitmap[kGlyphBytes];
        // The cast below matters where char is signed, since a code above 127 would otherwise turn
        // negative.
        for (char c : hint)
            EXPECT_GT(lookupGlyph(static_cast<unsigned char>(c), bitmap), 0)
                << name << " -> " << hint << ": no glyph for '" << c << "'";
    }
}

// The shot, hover and zoom texts stay 16 characters wide whatever the key. "F10 - ZOOM" has 10, so
// it gets 3 spaces on each side; "NUMLOCK - HOVERING" would take 18, and dropping the spaces round
// the dash brings it to 16.
TEST(KeyHints, TextsFollowTheBindingsAndAreTodaysWithTheDefaults) {
    const KeyHintTexts defaults = keyHintTexts(bindKeys(KeyLists()));
    EXPECT_EQ(defaults.pressStart, "PRESS SPACE KEY");
    EXPECT_EQ(defaults.shot, "    Z - SHOT    ");
    EXPECT_EQ(defaults.hover, "SHIFT - HOVERING");
    EXPECT_EQ(defaults.zoom, "    V - ZOOM    ");

    KeyLists lists;
    lists.list[ActionShot] = "w";
    lists.list[ActionStart] = "Return";
    lists.list[ActionHover] = "Num_Lock";
    lists.list[ActionZoom] = "F10";
    const KeyHintTexts moved = keyHintTexts(bindKeys(lists));
    EXPECT_EQ(moved.pressStart, "PRESS ENTER KEY");
    EXPECT_EQ(moved.shot, "    W - SHOT    ");
    EXPECT_EQ(moved.hover, "NUMLOCK-HOVERING") << "too long with the spaces";
    EXPECT_EQ(moved.zoom, "   F10 - ZOOM   ");
}

TEST(KeyHints, TheGameDrawsTheTextsOfTheBindingsItHasWhenBuilt) {
    TestGame t;
    Game& game = *t.game;
    // Builds the expected text afresh and compares it dot by dot, three floats each. The null and
    // count checks come first, so std::equal never reads past the shorter array. The spacing must
    // be the one the game uses for that text.
    auto sameDots = [](const DotText* built, const char* text, float spacing) {
        DotText expected;
        expected.build(text, static_cast<int>(std::char_traits<char>::length(text)), spacing);
        return built && built->pointCount == expected.pointCount &&
               std::equal(built->points, built->points + 3 * built->pointCount, expected.points);
    };
    KeyLists lists;
    lists.list[ActionShot] = "w";
    lists.list[ActionStart] = "Return";
    // Has to come before buildTexts, which takes no bindings as an argument and uses those set at
    // the time.
    setKeyBindings(bindKeys(lists));
    game.buildTexts();
    EXPECT_TRUE(sameDots(game.pressSpaceText, "PRESS ENTER KEY", 0.05f));
    EXPECT_TRUE(sameDots(game.helpShotText, "    W - SHOT    ", 0.1f));
    EXPECT_TRUE(sameDots(game.helpZoomText, "    V - ZOOM    ", 0.1f));

    // A change of bindings rebuilds them.
    setKeyBindings(bindKeys(KeyLists()));
    // The text pointers are read from the game again after this call, so the checks hold even if
    // it replaces the objects.
    game.buildKeyHintTexts();
    EXPECT_TRUE(sameDots(game.pressSpaceText, "PRESS SPACE KEY", 0.05f));
    EXPECT_TRUE(sameDots(game.helpShotText, "    Z - SHOT    ", 0.1f));
}
