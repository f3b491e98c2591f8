#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/display.h"
#include "shell/frame_loop.h"
#include "support/blocked_output.h"
#include "support/gl_context.h"
#include "support/test_game.h"

namespace {

class FrameLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        testGlContext(); // a live context where the machine has one; the loop runs without
        resetFrameLoop();
        report = std::tmpfile();
        ASSERT_NE(report, nullptr);
        setReportStream(report);
    }
    void TearDown() override {
        setReportStream(nullptr);
        if (report) std::fclose(report);
    }

    // Idle call at the given clock time; returns whether it ran an update.
    bool idleAt(int now) {
        t.window.now = now;
        int before = t.game->stateFrames;
        onIdle();
        return t.game->stateFrames != before;
    }

    std::vector<std::string> reportLines() {
        std::fflush(report);
        std::rewind(report);
        std::vector<std::string> lines;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, report))
            lines.emplace_back(buffer);
        return lines;
    }

    // The main loop as it runs: an idle call that neither slept nor updated
    // costs the clock one millisecond.
    void runUntil(int end) {
        while (t.window.now < end) {
            int slept = t.window.sleptMs;
            if (!idleAt(t.window.now) && t.window.sleptMs == slept) ++t.window.now;
        }
    }

    TestGame t;
    std::FILE* report = nullptr;
};

} // namespace

TEST_F(FrameLoop, UpdatesOnlyOnceMoreThan16msHavePassed) {
    EXPECT_FALSE(idleAt(16));
    EXPECT_EQ(lastTick, 0);
    EXPECT_EQ(t.window.redisplays, 0);

    EXPECT_TRUE(idleAt(17));
    EXPECT_EQ(lastTick, 17);
    EXPECT_EQ(t.window.redisplays, 1);
    EXPECT_FALSE(skipDraw);
    EXPECT_EQ(updateCount, 1);
    EXPECT_EQ(drawCount, 1);

    EXPECT_FALSE(idleAt(33));
    EXPECT_TRUE(idleAt(34));
    EXPECT_EQ(lastTick, 34);
}

// The game's entry makes its first update due at the first idle call: on
// time, so it draws and the next one comes a whole frame later.
TEST_F(FrameLoop, AnUpdateMadeDueRunsAtOnceAndOnTime) {
    makeUpdateDue(5);
    EXPECT_TRUE(idleAt(5));
    EXPECT_EQ(t.window.redisplays, 1);
    EXPECT_FALSE(skipDraw);
    EXPECT_EQ(lastTick, 5);
    EXPECT_FALSE(idleAt(21));
    EXPECT_TRUE(idleAt(22));
    EXPECT_EQ(t.window.redisplays, 2);
}

TEST_F(FrameLoop, LatenessCarriesOverAndSkipsTheNextDraw) {
    ASSERT_TRUE(idleAt(20));
    EXPECT_EQ(lastTick, 17); // now - 3
    EXPECT_EQ(t.window.redisplays, 1);
    EXPECT_TRUE(skipDraw);

    // 14 ms later the carried 3 ms make it due; this update does not draw.
    ASSERT_TRUE(idleAt(34));
    EXPECT_EQ(lastTick, 34);
    EXPECT_FALSE(skipDraw);
    EXPECT_EQ(t.window.redisplays, 1);
    EXPECT_EQ(drawCount, 1);
    EXPECT_EQ(updateCount, 2);

    // 18 ms is on time: it draws and arms nothing.
    ASSERT_TRUE(idleAt(52));
    EXPECT_EQ(t.window.redisplays, 2);
    EXPECT_FALSE(skipDraw);
}

TEST_F(FrameLoop, LargerWindowsDrawThroughSmallLateness) {
    EXPECT_EQ(lateUpdateLimitMs(640, 480), 1);
    EXPECT_EQ(lateUpdateLimitMs(320, 240), 1);
    EXPECT_EQ(lateUpdateLimitMs(641, 480), 8);
    EXPECT_EQ(lateUpdateLimitMs(1920, 1080), 8);

    // Ten seconds of frames whose update and draw take `frameMs`: on the
    // larger window's rule the updates keep the pace they keep on the small
    // window's, a frame 2 ms late no longer costs the next draw, and frames
    // far too slow for 17 ms still give up draws rather than updates.
    struct Run {
        int updates = 0;
        int draws = 0;
    };
    auto run = [this](int width, int height, int frameMs) {
        resetFrameLoop();
        t.window.now = 0;
        t.window.redisplays = 0;
        display().setWindowSize(width, height);
        Run r;
        while (t.window.now < 10000) {
            const int redisplays = t.window.redisplays;
            const int slept = t.window.sleptMs;
            if (idleAt(t.window.now)) {
                ++r.updates;
                if (t.window.redisplays != redisplays) t.window.now += frameMs;
            } else if (t.window.sleptMs == slept) {
                ++t.window.now;
            }
        }
        r.draws = t.window.redisplays;
        return r;
    };
    for (int frameMs : {14, 19, 30}) {
        const Run small = run(640, 480, frameMs);
        const Run large = run(1920, 1080, frameMs);
        EXPECT_GE(large.updates, small.updates) << frameMs << " ms";
        EXPECT_GE(large.draws, small.draws) << frameMs << " ms";
        if (frameMs == 14) {
            EXPECT_EQ(large.draws, large.updates);
        }
        if (frameMs == 19) {
            EXPECT_GE(small.updates, 10000 / 17 - 1);
            EXPECT_LE(small.draws, small.updates * 2 / 3 + 1); // every other update skips
            EXPECT_GE(large.draws, small.updates * 5 / 6);
        }
        if (frameMs == 30) {
            EXPECT_LT(large.draws, large.updates * 3 / 4);
        }
    }
    display().setWindowSize(640, 480);
}

TEST_F(FrameLoop, AStallGivesOneHurriedUpdateNotABurst) {
    ASSERT_TRUE(idleAt(500));
    EXPECT_EQ(lastTick, 484); // the carry is capped at 16
    EXPECT_TRUE(skipDraw);
    ASSERT_TRUE(idleAt(501));
    EXPECT_EQ(lastTick, 501);
    EXPECT_FALSE(skipDraw);
    EXPECT_EQ(t.window.redisplays, 1);
    EXPECT_FALSE(idleAt(502)); // caught up: nothing more
}

TEST_F(FrameLoop, FirstReportFollowsTheFirstUpdatePastOneSecond) {
    runUntil(1003);
    EXPECT_TRUE(reportLines().empty());
    runUntil(1004); // the update at 1003 (17 x 59) is the first one past 1000
    std::vector<std::string> lines = reportLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "fps 59, draw59, 0sec, toal 1sec\n");
    EXPECT_EQ(lastReport, 1003);
    EXPECT_EQ(updateCount, 0);
    EXPECT_EQ(drawCount, 0);

    runUntil(3100);
    lines = reportLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "fps 59, draw59, 0sec, toal 2sec\n"); // at 2006
    EXPECT_EQ(lines[2], "fps 59, draw59, 0sec, toal 3sec\n"); // at 3009
}

TEST_F(FrameLoop, ReportShowsPlayingTimeInWholeSeconds) {
    struct Case {
        int playFrames;
        const char* line;
    } cases[] = {{119, "fps 1, draw1, 1sec, toal 1sec\n"},
                 // a second late: the previous update armed skipDraw
                 {120, "fps 1, draw0, 2sec, toal 2sec\n"},
                 {59 * 60 + 59, "fps 1, draw1, 59sec, toal 3sec\n"}};
    int now = 0;
    size_t count = 0;
    for (const Case& c : cases) {
        // On the title screen playFrames stays at the last run's value.
        now += 1001;
        t.game->playFrames = c.playFrames;
        ASSERT_TRUE(idleAt(now));
        ASSERT_EQ(t.game->state, Title);
        std::vector<std::string> lines = reportLines();
        ASSERT_EQ(lines.size(), ++count);
        EXPECT_EQ(lines.back(), c.line);
    }
}

TEST_F(FrameLoop, SleepsUntilTheUpdateIsDueAndNeverPastIt) {
    ASSERT_TRUE(idleAt(17));
    for (int diff = 0; diff <= 16; ++diff) {
        SCOPED_TRACE(diff);
        const int tick = lastTick;
        const int slept = t.window.sleptMs;
        ASSERT_FALSE(idleAt(tick + diff));
        EXPECT_EQ(t.window.sleptMs - slept, 17 - diff);
        EXPECT_EQ(t.window.now, tick + 17);
        // The call after the sleep runs the update, at once.
        ASSERT_TRUE(idleAt(t.window.now));
        EXPECT_EQ(lastTick, tick + 17);
    }
}

TEST_F(FrameLoop, SleepingKeepsEveryUpdateOnTime) {
    // Over ten simulated seconds every update lands exactly 17 ms after the
    // previous one, and the loop spends all the time between them asleep,
    // in one sleep per update.
    int previous = 0;
    int updates = 0;
    int idleCalls = 0;
    while (t.window.now < 10000) {
        int slept = t.window.sleptMs;
        ++idleCalls;
        if (idleAt(t.window.now)) {
            ASSERT_EQ(t.window.now - previous, 17) << "update " << updates;
            previous = t.window.now;
            ++updates;
        } else if (t.window.sleptMs == slept) {
            ++t.window.now;
        }
    }
    EXPECT_EQ(updates, 10000 / 17);
    EXPECT_EQ(t.window.redisplays, updates);
    EXPECT_GE(t.window.sleptMs, 16 * updates);
    EXPECT_LE(idleCalls, 2 * updates + 2); // update, sleep
}

// A launcher's pipe that nobody reads: the report lines that do not fit are
// dropped and counted, and the loop keeps its pace (a blocking write would
// stop it in the first report; the alarm turns that into a failure).
TEST_F(FrameLoop, ReportLinesAFullPipeCannotTakeAreDroppedWithoutStoppingTheLoop) {
    BlockedOutput pipe(BlockedOutput::Pipe);
    ASSERT_TRUE(pipe.ready);
    std::FILE* out = fdopen(dup(pipe.fd), "w");
    ASSERT_NE(out, nullptr);
    setReportStream(out);
    alarm(20);
    runUntil(3100);
    alarm(0);
    EXPECT_EQ(reportCount, 3);
    EXPECT_EQ(droppedReports, 3);
    EXPECT_EQ(t.window.redisplays, 3100 / 17);

    pipe.drain();
    runUntil(4100);
    EXPECT_EQ(droppedReports, 3);
    EXPECT_EQ(pipe.readLine(), "fps 59, draw59, 0sec, toal 4sec\n");
    setReportStream(nullptr);
    std::fclose(out);
}
