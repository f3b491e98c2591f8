// Watching a replay: a state of the shell, above the game's own. While a
// replay plays, the update slot gives Game::update the file's key words
// instead of the keyboard's and the pads', the keys only steer the watching
// (the pause key pauses, ESC leaves, F or the pad's east button changes the
// speed: x1, x2, x4), nothing is saved (no score, no replay), and a small
// REPLAY mark stands at the top of the picture. At the end the world digest
// is checked against the file's.
#pragma once

#include <cstdint>
#include <string>

#include "shell/replay_format.h"

class Game;

enum class ReplayEnd { None, Matched, Differed, Left, RunEnded };

struct ReplayWatch {
    bool watching = false;
    bool freshGame = false;  // the runner's: the game has just been set up
    bool attract = false;    // the title's attract demo: any key returns
    int speed = 1;           // updates per update slot
    bool leaveAsked = false; // ESC or the pad's Back
    int speedPresses = 0;    // F or the pad's east button since the last slot
    uint32_t played = 0;     // updates given so far
    uint64_t digest = 0;     // world digest after the last one
    ReplayHeader header;
    ReplayEnd ended = ReplayEnd::None; // how the last replay ended
    std::string path;
    std::string lastMessage; // the last line said about a replay
};
extern ReplayWatch replayWatch;

// Starts the replay in `path` on the title; `title` names it in the REPLAY
// mark ("" for none). A game that has just been set up (freshGame, the
// headless runner) also plays a file that starts on the title without a run;
// the game itself plays a file from the run it starts and stops when that run
// is back at the title. On a fault: false, one line naming the file and the
// fault on standard error, and nothing else touched.
bool startReplay(Game& game, const std::string& path, const char* title, bool freshGame);
// On the title (R, the pad's east button): the next kept replay after the
// last one watched, in the order EASY, EASY ALLY LOST, NORMAL, NORMAL ALLY
// LOST, LAST RUN; a line when none is kept.
bool watchNextKeptReplay(Game& game);

// The update slot while watching (stepGame calls it after the pads):
// pausePressed is a fresh press of a pause key or of the pad's Start.
// Returns whether an update ran.
bool stepReplay(Game& game, bool pausePressed, int padBefore);
// A key's actions (1 << KeyAction) while watching.
void replayKeyActions(int actions, bool down);
// The speed key (F) while watching.
void replaySpeedKey(bool down);
// Stops watching: the game goes back to its title with no key held.
void stopReplay(Game& game, ReplayEnd how);

// The mark over the frame while watching (the overlay's coordinates).
void drawReplayMark();

// The command line's --replay FILE: played once the title is up.
void setStartupReplay(const std::string& path);
// From the update slot: starts it when the game is on its title.
void startPendingReplay(Game& game);

// The attract_demo setting: after kAttractIdleUpdates title updates without
// a key or a pad button, the best kept replay (the highest score of the four
// slots' files) plays as an attract demo, and any key returns to the title.
inline constexpr int kAttractIdleUpdates = 1800; // 30 s
extern bool attractDemo;
// A key or a pad button went down: the title's idle time starts again, and
// an attract demo ends. True when the key ended one (it does nothing else).
bool noteKeyActivity();
// From the update slot on the title, while no replay plays.
void tickAttractDemo(Game& game);

void resetReplayWatch();
