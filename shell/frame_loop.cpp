#include "shell/frame_loop.h"

#include <cstdio>

#include "core/display.h"
#include "core/game.h"
#include "platform/files/immediate_write.h"
#include "platform/window/window_system.h"
#include "shell/pause.h"

int lastTick = 0;
int lastReport = 0;
int updateCount = 0;
int drawCount = 0;
int reportCount = 0;
int droppedReports = 0;
bool skipDraw = false;

namespace {
std::FILE* reportStream = nullptr;
const int kFrameMs = 17; // one update is due once more than 16 ms have passed
} // namespace

int lateUpdateLimitMs(int windowWidth, int windowHeight) {
    const long long pixels = static_cast<long long>(windowWidth) * windowHeight;
    return pixels <= 640LL * 480 ? 1 : 8;
}

void resetFrameLoop() {
    lastTick = 0;
    lastReport = 0;
    updateCount = 0;
    drawCount = 0;
    reportCount = 0;
    droppedReports = 0;
    skipDraw = false;
}

void setReportStream(std::FILE* stream) {
    reportStream = stream;
}

void makeUpdateDue(int now) {
    lastTick = now - kFrameMs;
}

void onIdle() {
    WindowSystem& ws = windowSystem();
    int now = ws.elapsedMs();
    int diff = now - lastTick;
    if (diff <= 16) {
        // Rather than spin on the clock, sleep until the update is due; the
        // window library's events are read on the way back to this call.
        ws.sleepUntilMs(lastTick + kFrameMs);
        return;
    }

    stepGame(*theGame); // the pads, pause, then the update unless paused

    if (skipDraw) {
        skipDraw = false;
    } else {
        ws.postRedisplay();
        ++drawCount;
        // Late past the limit: the next update does not draw, so that the
        // updates catch up through the carry.
        skipDraw =
            diff - kFrameMs > lateUpdateLimitMs(display().windowWidth(), display().windowHeight());
    }
    ++updateCount;

    int carry = diff - kFrameMs;
    if (carry > 16) carry = 16;
    lastTick = now - carry;

    if (now - lastReport > 1000) {
        ++reportCount;
        std::FILE* out = reportStream ? reportStream : stdout;
        // A line that cannot be written at once (no console, a pipe nobody
        // reads) is dropped: the loop never waits for the reader.
        char line[96];
        const int length =
            std::snprintf(line, sizeof line, "fps %d, draw%d, %dsec, toal %dsec\n", updateCount,
                          drawCount, theGame->playFrames / 60, reportCount);
        if (!writeImmediately(fileno(out), line, static_cast<size_t>(length))) ++droppedReports;
        lastReport = now;
        updateCount = 0;
        drawCount = 0;
    }
}

void onDisplay() {
    theGame->drawFrame();
}
