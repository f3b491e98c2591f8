// Mesa's software rasteriser (llvmpipe) starts one worker thread per core
// unless LP_NUM_THREADS says otherwise. A 640 x 480 frame of this game is too
// small for that many: waking them costs more CPU than they save. The game
// asks for fewer while its GL context is made, and only when the player has
// not chosen a count; no other driver reads the variable. Two, not one: the
// heaviest frames (the GAME CLEAR sweep) need more than a 17 ms frame of one
// core's rasterising.
#pragma once

// Worker threads asked for when LP_NUM_THREADS is not set.
inline constexpr int kSoftwareRasteriserThreads = 2;

// Sets LP_NUM_THREADS to kSoftwareRasteriserThreads unless it is set
// already. Call before the GL context exists: the driver reads it then.
void chooseSoftwareRasteriserThreads();
// Removes the variable again if chooseSoftwareRasteriserThreads set it, so
// the environment is the player's own once the context exists.
void restoreSoftwareRasteriserEnvironment();
