#include "shell/pause.h"

#include "audio/music_stream.h"
#include "core/game.h"
#include "machines/player.h"
#include "platform/pads/pad_source.h"
#include "shell/input.h"
#include "shell/options_screen.h"
#include "shell/replay_player.h"
#include "shell/replay_recorder.h"
#include "text/dot_text.h"

PauseControl pauseControl;

namespace {

DotText* pauseText = nullptr; // built on the first pause, kept until exit

} // namespace

void pauseKeyDown() {
    // Down, up, down within one slot counts 1: the key-up sets keyReleased, which blocks the
    // second press until stepGame clears it.
    if (!pauseControl.keyHeld && !pauseControl.keyReleased) ++pauseControl.presses;
    pauseControl.keyHeld = true;
}

void pauseKeyUp() {
    pauseControl.keyHeld = false;
    pauseControl.keyReleased = true;
}

void setPaused(Game& game, bool paused) {
    if (paused && game.state != Playing) return;
    if (paused == pauseControl.paused) return;
    pauseControl.paused = paused;
    if (game.music) game.music->setPaused(paused);
    if (paused && !pauseText) {
        pauseText = new DotText;
        pauseText->build("PAUSE", 5, 0.05f);
    }
}

void pauseForFocusLoss(Game& game) {
    if (pauseControl.onFocusLoss) setPaused(game, true);
}

namespace {

// The update slot once the key word is made; padBefore: the pads' buttons
// at the last slot.
bool stepWithKeys(Game& game, bool startPressed, int padBefore) {
    const bool keyPressed = pauseControl.presses > 0;
    pauseControl.presses = 0;
    pauseControl.keyReleased = false;
    if (input.padButtons & ~padBefore) noteKeyActivity();
    startPendingReplay(game);
    // The pad's east button does nothing on the title: there it watches,
    // from the next slot on (the press is no speed change).
    if (!replayWatch.watching && game.state == Title && (input.padButtons & PAD_EAST) &&
        !(padBefore & PAD_EAST) && watchNextKeptReplay(game))
        return false;
    if (!replayWatch.watching) tickAttractDemo(game);
    if (replayWatch.watching) return stepReplay(game, startPressed || keyPressed, padBefore);
    // Start on the title is SPACE (the key word has it); here only in a run.
    if ((startPressed || keyPressed) && game.state == Playing)
        setPaused(game, !pauseControl.paused);
    if (pauseControl.paused && (game.keys & KEY_ESC)) setPaused(game, false);
    if (pauseControl.paused) return false;

    const Player* player = game.player;
    const int hpBefore = player->hp;
    const int stateBefore = game.state;
    const bool aided = replayRecorder.keptWhole;
    if (aided) keepPlayerWhole(game);
    recordBeforeUpdate(game);
    game.update();
    if (aided) keepPlayerWhole(game);
    recordAfterUpdate(game, stateBefore);
    rumbleForHit(game, player, hpBefore);
    return true;
}

} // namespace

bool stepGame(Game& game) {
    const int padBefore = input.padButtons;
    pollPads(game);
    // The options screen, while open, takes the pads and stops the game.
    // Not over a replay: its pause is the watching's own.
    if (!replayWatch.watching && optionsUpdateSlot(game, padBefore, input.padButtons)) return false;
    const bool startPressed = (input.padButtons & PAD_START) && !(padBefore & PAD_START);
    addKeyTaps(game);
    const bool updated = stepWithKeys(game, startPressed, padBefore);
    removeKeyTaps(game);
    return updated;
}

void drawPauseBanner() {
    if (!pauseControl.paused || !pauseText || optionsScreenOpen()) return;
    const float colour[4] = {1.0f, 0.85f, 0.45f, 1.0f};
    pauseText->draw2D(0.0f, 0.0f, 0.08f, 1.0f, colour);
}

void resetPause() {
    pauseControl = PauseControl{};
}
