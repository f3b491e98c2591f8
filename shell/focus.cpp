/*
 * Turns focus loss into a pause, and stale keyboard bits into ordinary key-up calls, leaving pad
 * input untouched.
 */
#include "shell/focus.h"

#include "shell/input.h"
#include "shell/pause.h"

void onFocusLost(Game& game) {
    pauseForFocusLoss(game);
}

void releaseKeysNotHeld(Game& game, int keysHeld, bool hoverHeld) {
    const int letGo = input.keyboardKeys & ~keysHeld;
    if (letGo != 0) keyboardKeysUp(game, letGo);
    if (!hoverHeld && input.keyboardHover) keyboardHovering(game, false);
}
