// Recording through the update slot: stepGame hands every update's key word
// here. The game records each run from the update that starts it on the
// title to the one that brings it back there, and keeps it beside score.dat
// (replay_files.h); the headless runner can also record its whole session.
#pragma once

#include <cstdint>
#include <string>

#include "shell/replay_format.h"

class Game;

// The word a replay holds for the next update: the key word and the hover.
unsigned replayWord(const Game& game);
// Sets the key word and the hover from a replayed word.
void applyReplayWord(Game& game, unsigned word);

// The headless runner's aid (--invulnerable), which a replay of an aided run
// must repeat around every update: hit points and fuel full.
void keepPlayerWhole(Game& game);

struct ReplayRecorder {
    bool keepRuns = true; // the game's own: every run kept as it ends
    bool session = false; // the runner's --record: one file of the whole session
    // The headless runner's aid for the run in play: stepGame keeps the
    // player whole around each update, and the replay says so.
    bool keptWhole = false;
};
extern ReplayRecorder replayRecorder;

// Around Game::update in the update slot (not while a replay plays).
void recordBeforeUpdate(const Game& game);
void recordAfterUpdate(const Game& game, int stateBefore);

// The session so far as a whole file, from the first update that started a
// run (or, without a run, from the first title update). False, with why, when
// there is nothing recorded or it did not fit.
bool sessionReplay(const Game& game, std::string& file, ReplayHeader& header, std::string& why);

// Size of the run being recorded (bytes of coded words so far).
std::size_t recordedRunBytes();

// Back to nothing recorded, the game's defaults (tests, a new session).
void resetReplayRecorder();
