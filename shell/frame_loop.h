// The idle and display callbacks that drive the game from the window
// library's main loop: one update per 17 ms, a bounded carry of lateness, and
// one timing line per second.
#pragma once

#include <cstdio>

// Milliseconds on the window system's clock.
extern int lastTick;       // time base of the next update
extern int lastReport;     // time of the last report line
extern int updateCount;    // updates since the last report line
extern int drawCount;      // redisplay requests since the last report line
extern int reportCount;    // report lines so far, written or dropped
extern int droppedReports; // of those, lines that could not be written at once
extern bool skipDraw;      // the next update must not request a redisplay

// How many ms past its due time an update may run and still let the next
// one draw: 1 for a window of up to 640 x 480 pixels (the game's own rule),
// 8 for a larger one, whose frame on a software rasteriser takes 12-16 ms
// and varies by a few ms: a draw a little late no longer costs the next
// one, and the carry still brings the updates back on time.
int lateUpdateLimitMs(int windowWidth, int windowHeight);

void onIdle();
void onDisplay();

// Makes an update due, on time, at `now`: the next idle call updates and
// draws as if exactly one frame had passed.
void makeUpdateDue(int now);

// Back to the start-up values (tests run many loops in one process).
void resetFrameLoop();
// Where report lines go; nullptr = standard output.
void setReportStream(std::FILE* stream);
