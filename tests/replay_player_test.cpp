// Watching a kept replay from the title through the update slot: the run
// comes back exactly, the watch keys steer it, nothing is saved, and a bad
// file leaves the title as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "machines/player.h"
#include "platform/pads/pad_source.h"
#include "platform/sound/wave_out.h"
#include "shell/input.h"
#include "shell/keys.h"
#include "shell/options_screen.h"
#include "shell/pause.h"
#include "shell/replay_files.h"
#include "shell/replay_player.h"
#include "shell/replay_recorder.h"
#include "shell/world_digest.h"
#include "support/test_game.h"

namespace {

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ReplayPlayer : public ::testing::Test {
  protected:
    void SetUp() override {
        resetInput();
        resetPause();
        resetReplayWatch();
        resetReplayRecorder();
        setWaveBackend(&silentWaveBackend());
        setPadSource(&pad);
        stepGame(game()); // set-up, then the title
    }
    void TearDown() override {
        resetOptionsScreen();
        resetInput();
        resetPause();
        resetReplayWatch();
        resetReplayRecorder();
        setWaveBackend(nullptr);
    }
    Game& game() { return *t.game; }
    void tap(int character) {
        keyDown(game(), character, false);
        keyUp(game(), character, false);
    }
    // A run on the keys: started, steered and shooting, hovering a while,
    // left with ESC; returns the world digest of its updates.
    uint64_t playAndLeaveRun() {
        WorldDigest digest;
        auto step = [&] {
            if (stepGame(game())) digest.foldFrame(game());
        };
        keyDown(game(), ' ', false);
        step();
        keyUp(game(), ' ', false);
        EXPECT_EQ(game().state, Playing);
        keyDown(game(), 'z', false);
        specialDown(game(), 101 /* up */, false);
        for (int i = 0; i < 150; ++i)
            step();
        specialDown(game(), 100 /* left */, true); // with SHIFT: hover
        for (int i = 0; i < 60; ++i)
            step();
        specialUp(game(), 100, false);
        keyDown(game(), 27, false);
        step();
        keyUp(game(), 27, false);
        EXPECT_EQ(game().state, Title);
        keyUp(game(), 'z', false);
        specialUp(game(), 101, false);
        return digest.value;
    }

    TestGame t;
    HeldPadSource pad;
};

TEST_F(ReplayPlayer, RWatchesTheKeptRunWithPauseAndSpeedAndSavesNothing) {
    const uint64_t runDigest = playAndLeaveRun();
    const std::string kept = keptReplayPath(kLastRunReplay);
    ASSERT_TRUE(std::filesystem::exists(kept));
    const std::string keptBytes = contents(kept);
    const std::string scores = contents(t.folder + "score.dat");

    tap('r');
    ASSERT_TRUE(replayWatch.watching);
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE(stepGame(game()));
    EXPECT_EQ(game().playFrames, 39); // the first update started the run

    tap('p'); // paused: nothing moves
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(stepGame(game()));
    EXPECT_EQ(game().playFrames, 39);
    tap('p');
    stepGame(game());
    EXPECT_EQ(game().playFrames, 40);

    tap('f'); // x2
    stepGame(game());
    EXPECT_EQ(game().playFrames, 42);
    tap('f'); // x4
    stepGame(game());
    EXPECT_EQ(game().playFrames, 46);
    tap('f'); // back to x1
    stepGame(game());
    EXPECT_EQ(game().playFrames, 47);

    // Keys of the game do nothing to the run while it plays.
    keyDown(game(), 'x', false);
    for (int i = 0; i < 400 && replayWatch.watching; ++i)
        stepGame(game());
    keyUp(game(), 'x', false);
    EXPECT_FALSE(replayWatch.watching);
    EXPECT_EQ(replayWatch.ended, ReplayEnd::Matched) << replayWatch.lastMessage;
    EXPECT_EQ(replayWatch.digest, runDigest);
    EXPECT_EQ(game().state, Title);
    EXPECT_EQ(game().keys, 0);
    EXPECT_EQ(contents(kept), keptBytes);
    EXPECT_EQ(contents(t.folder + "score.dat"), scores);
    for (int which = 0; which < kLastRunReplay; ++which)
        EXPECT_FALSE(std::filesystem::exists(keptReplayPath(which))) << which;
    // The run ended with ESC; an ESC pressed at once on the title is the
    // player's own, fresh one: it quits.
    keyDown(game(), 27, false);
    stepGame(game());
    keyUp(game(), 27, false);
    EXPECT_EQ(t.window.leaveRequests, 1);
}

TEST_F(ReplayPlayer, EscLeavesToTheTitleAndHeldOnNeverQuits) {
    playAndLeaveRun();
    tap('r');
    ASSERT_TRUE(replayWatch.watching);
    for (int i = 0; i < 100; ++i)
        stepGame(game());
    ASSERT_EQ(game().state, Playing);
    keyDown(game(), 27, false);
    EXPECT_FALSE(stepGame(game()));
    EXPECT_FALSE(replayWatch.watching);
    EXPECT_EQ(replayWatch.ended, ReplayEnd::Left);
    EXPECT_EQ(game().state, Title);
    EXPECT_EQ(game().keys, 0);
    EXPECT_FALSE(game().player->hovering);
    // ESC held on, repeating, never quits from the title; a fresh one does.
    for (int i = 0; i < 5; ++i) {
        keyDown(game(), 27, false);
        stepGame(game());
    }
    EXPECT_EQ(t.window.leaveRequests, 0);
    keyUp(game(), 27, false);
    stepGame(game());
    keyDown(game(), 27, false);
    stepGame(game());
    keyUp(game(), 27, false);
    EXPECT_EQ(t.window.leaveRequests, 1);
    stepGame(game());
    // The title is the game's own again: SPACE starts a run.
    keyDown(game(), ' ', false);
    stepGame(game());
    EXPECT_EQ(game().state, Playing);
}

// The pad: east watches on the title (west is the OPTIONS screen's) and
// changes the speed; paused, a replay opens no OPTIONS screen, by key or pad.
TEST_F(ReplayPlayer, ThePadsEastButtonWatchesAndNoOptionsScreenOpensOverIt) {
    playAndLeaveRun();
    pad.held = PAD_EAST;
    stepGame(game());
    pad.held = 0;
    ASSERT_TRUE(replayWatch.watching);
    EXPECT_FALSE(optionsScreenOpen());
    for (int i = 0; i < 20; ++i)
        stepGame(game());
    pad.held = PAD_EAST; // x2
    stepGame(game());
    pad.held = 0;
    EXPECT_EQ(replayWatch.speed, 2);
    tap('p');
    stepGame(game());
    ASSERT_TRUE(pauseControl.paused);
    tap('o');
    pad.held = PAD_WEST;
    stepGame(game());
    pad.held = 0;
    stepGame(game());
    EXPECT_FALSE(optionsScreenOpen());
    EXPECT_TRUE(replayWatch.watching);
}

TEST_F(ReplayPlayer, ABadFileOrNoneLeavesTheTitleAsItWas) {
    tap('r');
    EXPECT_FALSE(replayWatch.watching);
    EXPECT_NE(replayWatch.lastMessage.find("no replay kept yet"), std::string::npos)
        << replayWatch.lastMessage;

    const std::string bad = t.folder + "last-run.replay";
    std::ofstream(bad) << "KBRP";
    const XorShift128 before = sharedRandom;
    const int stateFrames = game().stateFrames;
    tap('r');
    EXPECT_FALSE(replayWatch.watching);
    EXPECT_EQ(replayWatch.lastMessage,
              "replay " + bad + ": truncated: 4 bytes, a replay's header alone is 88");
    EXPECT_EQ(game().state, Title);
    EXPECT_EQ(game().stateFrames, stateFrames);
    EXPECT_EQ(sharedRandom.x, before.x);
    EXPECT_EQ(sharedRandom.w, before.w);
}

// Off by default: the title stays the title. On: 30 s without a key play
// the best kept replay, and any key returns at once, doing nothing else.
TEST_F(ReplayPlayer, AttractDemoPlaysTheBestAfterThirtySecondsAndAnyKeyReturns) {
    playAndLeaveRun();
    std::filesystem::copy_file(keptReplayPath(kLastRunReplay), keptReplayPath(2));
    for (int i = 0; i < kAttractIdleUpdates + 10; ++i)
        stepGame(game());
    EXPECT_FALSE(replayWatch.watching);

    attractDemo = true;
    for (int i = 0; i < kAttractIdleUpdates - 200; ++i)
        stepGame(game());
    tap('v'); // a key on the title: the 30 s start again
    for (int i = 0; i < 1000; ++i)
        stepGame(game());
    EXPECT_FALSE(replayWatch.watching);
    for (int i = 0; i < kAttractIdleUpdates - 1000; ++i)
        stepGame(game());
    ASSERT_TRUE(replayWatch.watching);
    EXPECT_TRUE(replayWatch.attract);
    EXPECT_EQ(replayWatch.path, keptReplayPath(2));
    for (int i = 0; i < 50; ++i)
        stepGame(game());
    EXPECT_EQ(game().state, Playing);
    keyDown(game(), 'p', false); // any key, the pause key too, only returns
    stepGame(game());
    keyUp(game(), 'p', false);
    EXPECT_FALSE(replayWatch.watching);
    EXPECT_EQ(replayWatch.ended, ReplayEnd::Left);
    EXPECT_EQ(game().state, Title);
    EXPECT_FALSE(pauseControl.paused);

    // The pad's Start ends the next one; held on, it starts no run.
    for (int i = 0; i < kAttractIdleUpdates; ++i)
        stepGame(game());
    ASSERT_TRUE(replayWatch.watching);
    pad.held = PAD_START;
    stepGame(game());
    EXPECT_FALSE(replayWatch.watching);
    for (int i = 0; i < 10; ++i)
        stepGame(game());
    EXPECT_EQ(game().state, Title);
    pad.held = 0;
    stepGame(game());
    pad.held = PAD_START; // pressed again: SPACE on the title
    stepGame(game());
    EXPECT_EQ(game().state, Playing);
}

} // namespace
