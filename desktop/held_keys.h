// Keys let go in another window: their releases never reach ours. While the
// window lacks the keyboard focus, the physical keyboard is asked which bound
// keys it still holds, and every other key bit of the keyboard is released.
#pragma once

class Game;
struct KeyLists;

// The keys of each action, as settings.ini binds them.
void watchHeldKeys(const KeyLists& lists);
// From the idle callback while the window lacks the focus: asks the X server
// at most every kHeldKeysIntervalMs of `nowMs` and releases what it no
// longer holds.
void releaseKeysLetGoElsewhere(Game& game, int nowMs);

inline constexpr int kHeldKeysIntervalMs = 50;
