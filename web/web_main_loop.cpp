#include "web/web_main_loop.h"

#include <emscripten.h>

#include <cstdio>

#include "core/game.h"
#include "shell/pause.h"

namespace {

constexpr double kUpdateMs = 17.0;
// A frame of a 30 Hz display carries two updates; more than this many behind
// means the page was stalled, and the game is not raced through the gap.
constexpr int kMaxUpdatesPerFrame = 4;

WebClock webClock;

void printReport(double now) {
    ++webClock.reports;
    // The same line as the desktop game's, once a second, on the console.
    std::printf("fps %d, draw%d, %dsec, toal %dsec\n", webClock.updates, webClock.draws,
                theGame->playFrames / 60, webClock.reports);
    std::fflush(stdout);
    webClock.lastReportMs = now;
    webClock.updates = 0;
    webClock.draws = 0;
}

void frame() {
    const double now = emscripten_get_now();
    const int due = dueUpdates(webClock, now, kMaxUpdatesPerFrame);
    for (int i = 0; i < due; ++i)
        stepGame(*theGame);
    webClock.updates += due;
    // One frame per batch of update slots (paused ones included); drawing
    // changes nothing of the run, so how many are drawn does not matter.
    if (due > 0) {
        theGame->drawFrame();
        ++webClock.draws;
    }
    if (now - webClock.lastReportMs > 1000.0) printReport(now);
}

} // namespace

int dueUpdates(WebClock& clock, double nowMs, int limit) {
    int due = 0;
    while (nowMs >= clock.nextUpdateMs && due < limit) {
        clock.nextUpdateMs += kUpdateMs;
        ++due;
    }
    if (nowMs >= clock.nextUpdateMs) clock.nextUpdateMs = nowMs + kUpdateMs;
    return due;
}

void runWebMainLoop() {
    webClock.nextUpdateMs = emscripten_get_now();
    webClock.lastReportMs = webClock.nextUpdateMs;
    // 0 frames per second: the browser's animation frames pace the loop.
    emscripten_set_main_loop(frame, 0, 1);
}
