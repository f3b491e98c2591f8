#include "shell/focus.h"

#include "shell/pause.h"

void onFocusLost(Game& game) {
    pauseForFocusLoss(game);
}
