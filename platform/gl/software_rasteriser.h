// Mesa's software rasteriser (llvmpipe) starts one worker thread per core
// unless LP_NUM_THREADS says otherwise. A 640 x 480 frame of this game is too
// small for that many: waking them costs more CPU than they save. Two, not
// one: the heaviest frames (the GAME CLEAR sweep) need more than a 17 ms
// frame of one core's rasterising. A window of more than twice 640 x 480
// pixels (1280 x 960, a 1920 x 1080 screen) pays for every window pixel once
// a frame in the scale-up and the clear, and two workers no longer finish
// that in a frame: it gets three, if the game may run on that many cores.
// The game asks for its count while its GL context is made, and only when
// the player has not chosen one; no other driver reads the variable.
#pragma once

// Worker threads for a window of that many pixels when the process may run
// on `cores` cores: 2 up to 2 x 640 x 480 pixels, else 3 (2 on fewer than
// 3 cores).
int softwareRasteriserThreadsFor(int windowWidth, int windowHeight, int cores);

// Sets LP_NUM_THREADS for a window of that size unless it is set already.
// Call before the GL context exists: the driver reads it then.
void chooseSoftwareRasteriserThreads(int windowWidth, int windowHeight);
// Sets LP_NUM_THREADS to that count unless it is set already (0: the driver
// draws on the thread that makes the GL calls, with no worker of its own).
void setSoftwareRasteriserThreads(int threads);
// Removes the variable again if one of the two above set it, so the
// environment is the player's own once the context exists.
void restoreSoftwareRasteriserEnvironment();
