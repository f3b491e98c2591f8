// Pause: a flag that the update slot honours, not a state of the game. While
// paused no update runs (the world, the stage, the play time and the fuel
// stand still), the music holds where it was and the frame is still drawn,
// with PAUSE at its centre.
#pragma once

class Game;

struct PauseControl {
    bool paused = false;
    bool keyHeld = false;     // a pause key is down
    bool keyReleased = false; // let go since the last update slot
    int presses = 0;          // fresh presses since the last update slot
    bool onFocusLoss = true;  // losing the window's focus pauses a run
};
extern PauseControl pauseControl;

// The pause keys' own events. A key-up followed by a key-down before the
// next update slot is the keyboard's auto-repeat, not a second press.
void pauseKeyDown();
void pauseKeyUp();

// Pauses a run in play (nothing happens outside one) or resumes it.
void setPaused(Game& game, bool paused);
// The window lost the focus: a run in play pauses, if so set.
void pauseForFocusLoss(Game& game);

// One update slot, as the frame loop and the headless runner run it: the
// pads are read, keys tapped since the last slot join the word for this slot
// only, a fresh press of a pause key or of the pad's Start in a run
// pauses or resumes, ESC while paused resumes so that the update abandons the
// run as ESC in a run does, and unless paused, Game::update runs. Returns
// whether it ran.
bool stepGame(Game& game);

// Draws PAUSE over the frame while paused (the overlay's coordinates).
void drawPauseBanner();

// Back to not paused, default settings (tests).
void resetPause();
