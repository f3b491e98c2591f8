// What the game does when its window loses the keyboard focus.
#pragma once

class Game;

// A run in play pauses (unless pause_on_focus_loss = no).
void onFocusLost(Game& game);
// While the window lacks the focus, key releases go to another window: the
// keyboard's key bits that the physical keyboard no longer holds are let go
// (`keysHeld`: the key-word bits of the bound keys it holds; `hoverHeld`:
// whether it holds a hover key).
void releaseKeysNotHeld(Game& game, int keysHeld, bool hoverHeld);
