// The replays the game keeps beside score.dat: the best run of each score
// slot and the last run, each replaced atomically when a run ends.
#pragma once

#include <cstddef>
#include <string>

#include "shell/replay_format.h"

// 0..3: the best run of that score slot (as Game::bestScores); 4: the last run.
inline constexpr int kLastRunReplay = 4;
inline constexpr int kKeptReplays = 5;

// "best-normal.replay", ...; the full path beside score.dat, "" when the game
// has nowhere to keep files.
const char* keptReplayFileName(int which);
std::string keptReplayPath(int which);
// "EASY", "NORMAL ALLY LOST", "LAST RUN": what the REPLAY mark says.
const char* keptReplayTitle(int which);

// A run that ended: `file` is the whole replay, `header` its header. The
// last-run file always; the slot's best file too when the run was saved
// (slot >= 0) and scored more than the replay kept there (one that is
// missing or unreadable counts as no replay).
void keepRunReplay(const ReplayHeader& header, const std::string& file);

// Reads and checks a replay into `buffer` (kReplayFileLimit bytes). On a
// fault returns false with one line naming the file and what is wrong.
bool loadReplayFile(const std::string& path, unsigned char* buffer, std::size_t& size,
                    ReplayHeader& header, std::string& message);
