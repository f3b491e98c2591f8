// Which keys do what: each action bound to one or more keys by X keysym name
// ("z", "Left", "Shift_L"), turned into tables indexed by the codes the
// window library's key callbacks receive.
#pragma once

#include <string>
#include <string_view>

enum KeyAction : int {
    ActionLeft,
    ActionUp,
    ActionRight,
    ActionDown,
    ActionShot,
    ActionMissile,
    ActionZoom,
    ActionHover,
    ActionStart,
    ActionBack,
    ActionPause,
    ActionMute,
    kKeyActionCount
};

struct KeyActionName {
    const char* name;     // as in the [keys] section of settings.ini
    const char* defaults; // the keys it has unless set
};
extern const KeyActionName keyActionNames[kKeyActionCount];

// Key lists as written in settings.ini, one per action.
struct KeyLists {
    std::string list[kKeyActionCount];
    KeyLists(); // every action's defaults
    bool operator==(const KeyLists&) const = default;
};

struct KeyBindings {
    // What each key does, as bits (1 << KeyAction): a character callback's
    // code (its low 8 bits), a special-key callback's code.
    int character[256] = {};
    int special[256] = {};
    // The hover keys' keysyms: hovering asks whether one is physically held.
    static constexpr int kMaxHoverKeys = 8;
    unsigned long hoverKeysyms[kMaxHoverKeys] = {};
    int hoverKeyCount = 0;
    // Each action's first key as the on-screen hints name it ("Z", "SPACE").
    static constexpr int kMaxHintName = 7; // characters
    char hintNames[kKeyActionCount][kMaxHintName + 1] = {};
};

// Whether the text is a list of key names this game can bind, comma
// separated: each an X keysym name of a key the window library reports, and
// never F11, which always toggles fullscreen. `why` names the first problem.
bool validKeyList(std::string_view text, std::string* why = nullptr);
// The first key of a list as the dot font can draw it: letters and digits
// upper case, other keys by a short name ("ENTER", "SHIFT", "PGUP",
// "COMMA"), at most KeyBindings::kMaxHintName characters of 'A'-'Z', '0'-'9'
// and '-'. "" for a list that binds nothing.
std::string keyHintName(std::string_view list);
// The X keysym name of a key as its callback reports it ("w", "Return",
// "F5", "Shift_R"; letters in lower case, which binds both cases); "" for a
// key this game cannot name (a CTRL combination, a character beyond ASCII).
std::string keyNameOf(bool special, int code);
// Whether one of the list's keys is that key (letters in either case).
bool listHasKey(std::string_view list, bool special, int code);
// The list without that key, its other names in their order.
std::string listWithoutKey(std::string_view list, bool special, int code);
// The tables for the lists; an invalid list binds its action's defaults.
KeyBindings bindKeys(const KeyLists& lists);

// The bindings the key callbacks use: the defaults until set.
const KeyBindings& keyBindings();
void setKeyBindings(const KeyBindings& bindings);
