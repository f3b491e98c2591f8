// What the game does when its window loses the keyboard focus.
#pragma once

class Game;

// A run in play pauses (unless pause_on_focus_loss = no).
void onFocusLost(Game& game);
