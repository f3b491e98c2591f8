// What each item of the OPTIONS screen shows and does: its label, its value
// as the dot font draws it, and its change, applied to the game at once and
// written through the settings store.
#pragma once

#include <string>

class Game;
struct KeyLists;

// What the entry point knows of its platform.
struct OptionsScreenSetUp {
    bool renderScale = false; // the render scale item: the desktop's window draws at any
    // Called after a binding changes, for the seams that watch bound keys.
    void (*bindingsChanged)(const KeyLists& lists) = nullptr;
};
OptionsScreenSetUp& optionsScreenSetUp();

enum OptionsItemKind {
    ItemFullscreen,
    ItemRenderScale,
    ItemMusic,
    ItemEffects,
    ItemMute,
    ItemKey,
    ItemDefaultKeys,
    ItemFocusPause,
    ItemRumble,
    ItemResetAll,
    ItemDone,
};

struct OptionsItem {
    OptionsItemKind kind;
    int action; // ItemKey: the KeyAction
};

// What the screen tells the player after a change.
struct OptionsMessages {
    std::string line[2];  // what happened, e.g. a key taken from another action
    std::string fileNote; // why a change holds for this run only; "" once saved
    void say(const std::string& first, const std::string& second = std::string()) {
        line[0] = first;
        line[1] = second;
    }
};

inline constexpr int kMaxOptionsItems = 32;
// The items this platform has, in the screen's order; returns their count.
int listOptionsItems(OptionsItem items[kMaxOptionsItems]);

const char* optionsActionLabel(int action); // "STEER LEFT", "SHOT", ...
const char* optionsItemLabel(const OptionsItem& item);
std::string optionsItemValue(const OptionsItem& item); // "80", "ON", "SHIFT", ""

// Left (-1), right (+1) or choose (+1) on a value item.
void changeOptionsItem(Game& game, const OptionsItem& item, int step, OptionsMessages& said);
// The key the player pressed for `action`, as the key callbacks report it:
// bound (taken from another action that had it, or swapped when it was
// that action's only key), or refused with the reason; ESC binds nothing.
void bindOptionsKey(Game& game, int action, bool special, int code, OptionsMessages& said);
void resetOptionsKeys(Game& game, OptionsMessages& said);
void resetEverySetting(Game& game, OptionsMessages& said);
