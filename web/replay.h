// The headless runner's key-script replay, inside the page: one update and
// one drawn frame per step on a clock that advances 17 ms a step, the world
// folded into the runner's digest after each frame, and the runner's summary
// line on the console at the end, so a browser run can be compared with a
// native one line for line.
#pragma once

// Arguments as the runner's: --keys FILE [--frames N] [--until title] [--trace],
// and --saved-scores to keep score.dat where the game keeps it (the page's
// saved files) instead of in a fresh folder.
// Arguments as the runner's: --keys FILE [--frames N] [--until title] [--trace].
// Returns the runner's exit status (2 for bad arguments).
int runWebReplay(int argc, char** argv);
