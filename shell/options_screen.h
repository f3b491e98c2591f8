// The OPTIONS screen: every setting a player changes, inside the game. It
// opens from the title and from the pause (O or F1 on the keyboard, unless
// bound to an action; the pad's West button), is drawn over the dimmed
// frame, and takes every key and pad button while open: the game stands
// still under it. Each change applies at once and is written to
// settings.ini through the settings store. While closed it changes nothing.
#pragma once

#include <string>

#include "shell/options_items.h"

class Game;

bool optionsScreenOpen();
void openOptionsScreen(Game& game);
void closeOptionsScreen(Game& game);

// Whether the screen wants this key: every key while it is open (a rebind
// takes any), else the keys that open it. The browser page leaves the other
// unbound keys to the browser.
bool optionsTakeKey(bool special, int code);
// The key callbacks' events, before the game sees them. True when the
// screen took the event: always while open, and the keys that open it or
// close it (until they are let go).
bool optionsKeyDown(Game& game, bool special, int code);
bool optionsKeyUp(Game& game, bool special, int code);
// Once per update slot, with the pad's buttons before and after this slot's
// poll. True when the screen is open (the game's update then does not run).
bool optionsUpdateSlot(Game& game, int padBefore, int padNow);
// A tap or click at a point of the picture, in the overlay's -1..1
// coordinates (y up): the item there is chosen.
void optionsTap(Game& game, float x, float y);
// The same for a point of the window in its pixels, origin at the top left
// (a click or tap on the browser's canvas); outside the picture, nothing.
void optionsTapAtPixel(Game& game, int x, int y);

// Drawn last, over the frame, while open.
void drawOptionsScreen();

// What the screen shows, for tests: one line per item ("MUSIC VOLUME 80"),
// the selected item, and the message and help lines.
struct OptionsScreenView {
    int itemCount = 0;
    int selected = 0;
    std::string items[32];
    std::string message[2];
    std::string fileNote; // why a change holds for this run only
    std::string help;
};
OptionsScreenView optionsScreenView();
// Closed, nothing held, the default set-up (tests).
void resetOptionsScreen();
