// The web build's main loop: called once per animation frame, it runs every
// update that is due on the game's 17 ms clock and then draws once.
#pragma once

struct WebClock {
    double nextUpdateMs = 0; // when the next update is due (emscripten_get_now)
    int updates = 0;         // since the last report line
    int draws = 0;
    int reports = 0;
    double lastReportMs = 0;
};

// How many updates are due at `nowMs`, at most `limit`, and moves the clock
// past them. A clock more than `limit` updates behind (a stalled tab) drops
// the backlog instead of racing through it.
int dueUpdates(WebClock& clock, double nowMs, int limit);

void runWebMainLoop(); // never returns: the browser calls back every frame
