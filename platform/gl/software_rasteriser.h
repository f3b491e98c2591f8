// Mesa's software rasteriser (llvmpipe) starts one worker thread per core
// unless LP_NUM_THREADS says otherwise. Its workers race the drawing thread
// in Mesa 22.3: a worker counts a frame's fence as done under the fence's
// mutex, the drawing thread reads that count without the lock, may take the
// frame as done and free the fence, and a worker preempted before its unlock
// then writes into freed memory ("free(): corrupted unsorted chunks"
// sooner or later; bench/fence_race.sh makes it happen). So a window of up
// to twice 640 x 480 pixels is drawn on the game's own thread, with no
// worker at all: one thread draws those frames at the same CPU per frame,
// and misses a 17 ms frame about as rarely as two workers (figures in
// docs/PERFORMANCE.md). A larger window (1280 x 960, a 1920 x 1080 screen)
// pays for every window pixel once a frame in the scale-up and the clear,
// which one thread cannot draw in a frame: it gets three workers, if the
// game may run on that many cores (two on fewer), and keeps the race.
// The game asks for its count while its GL context is made, and only when
// the player has not chosen one; no other driver reads the variable.
#pragma once

// Worker threads for a window of that many pixels when the process may run
// on `cores` cores: none up to 2 x 640 x 480 pixels, else 3 (2 on fewer than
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
