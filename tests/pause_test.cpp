// Pause as the update slot runs it: nothing of the run moves, the music holds,
// ESC still abandons, and the frame is drawn with PAUSE over it.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "audio/music_stream.h"
#include "machines/player.h"
#include "platform/pads/pad_source.h"
#include "platform/sound/wave_out_recording.h"
#include "shell/input.h"
#include "shell/keys.h"
#include "shell/pause.h"
#include "support/gl_context.h"
#include "support/sound_fixtures.h"
#include "support/test_game.h"

namespace {

// Runs a whole game against a recording sound backend and a pad whose buttons the test sets. Tests
// change keys or pad.held, run one slot with stepGame, then look at pauseControl, the game state
// or the recorded music stream. Key and pause state live outside the fixture, so they are reset on
// both sides of each test.
class Pause : public ::testing::Test {
  protected:
    // The order matters: the backend, the pad and the music file have to be in place before the
    // first update, which does the game's set-up.
    void SetUp() override {
        gl = testGlContext();
        resetInput();
        resetPause();
        setWaveBackend(&recording);
        setPadSource(&pad);
        std::filesystem::create_directories(t.folder + "snd");
        // A ramp that restarts every 100 frames: f = 150 gives 0.5.
        writeOgg(t.folder + "snd/bgm.ogg", 44100, [](int f, int) { return (f % 100) / 100.0f; });
        game().update(); // set-up, then the title
    }
    void TearDown() override {
        resetInput();
        resetPause();
        setWaveBackend(nullptr);
    }
    Game& game() { return *t.game; }
    // Press and release both land before the next stepGame, so the slot has to notice a key that
    // is already up again.
    void tapP() {
        keyDown(game(), 'p', false);
        keyUp(game(), 'p', false);
    }
    // Space is held for one step and let go, then 30 more steps take the run past its first
    // frames. A failed ASSERT here returns from this helper only; the calling test carries on.
    void startRun() {
        keyDown(game(), ' ', false);
        stepGame(game());
        keyUp(game(), ' ', false);
        ASSERT_EQ(game().state, Playing);
        for (int i = 0; i < 30; ++i)
            stepGame(game());
    }
    // A handle the recording does not know gives a negative index and counts as not paused. The
    // game's music must exist before this is called.
    bool musicPaused() {
        const int index = recording.streamIndex(game().music->handle);
        return index >= 0 && recording.streams[size_t(index)].paused;
    }

    // What a run shows of itself: if any of it moves, the run went on.
    struct Snapshot {
        // Six ints and three floats lie without gaps on the usual platforms, which is what lets
        // memcmp compare them. A member that brings padding would make equal snapshots differ.
        int stateFrames, playFrames, stagePhase, fuel, hp, score;
        float position[3];
        bool operator==(const Snapshot& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
    };
    Snapshot snapshot() {
        const Player* p = game().player;
        Snapshot s{game().stateFrames,
                   game().playFrames,
                   game().stagePhase,
                   p->fuel,
                   p->hp,
                   game().score,
                   {p->position[0], p->position[1], p->position[2]}};
        return s;
    }

    // Members are destroyed in reverse order, so standing before the game makes it go later.
    RecordingWaveBackend recording; // outlives the game's streams
    TestGame t;
    HeldPadSource pad;
    HeadlessGl* gl = nullptr;
};

} // namespace

TEST_F(Pause, PKeyHoldsTheWholeRunAndTheMusicUntilPressedAgain) {
    startRun();
    keyDown(game(), 'x', false); // missiles held throughout
    tapP();
    // stepGame returns false for a slot held by the pause and true for one that ran the game. The
    // slot that takes the key is already held.
    EXPECT_FALSE(stepGame(game()));
    EXPECT_TRUE(pauseControl.paused);
    EXPECT_TRUE(musicPaused());
    // Taken after the pausing slot, so the 300 held slots are measured from a settled state.
    const Snapshot held = snapshot();
    for (int i = 0; i < 300; ++i)
        EXPECT_FALSE(stepGame(game()));
    EXPECT_TRUE(snapshot() == held) << "the world, stage, play time or fuel moved while paused";

    keyDown(game(), 'P', false); // the other case: the same key
    EXPECT_TRUE(stepGame(game()));
    keyUp(game(), 'P', false);
    EXPECT_FALSE(pauseControl.paused);
    EXPECT_FALSE(musicPaused());
    // The slot that resumes also plays: exactly one frame is added, with none made up for the time
    // paused.
    EXPECT_EQ(game().playFrames, held.playFrames + 1);
}

TEST_F(Pause, OneToggleAPressEvenWithAutoRepeat) {
    startRun();
    keyDown(game(), 'p', false);
    stepGame(game());
    ASSERT_TRUE(pauseControl.paused);
    // Held: the keyboard repeats it as key-up, key-down pairs between slots.
    for (int i = 0; i < 10; ++i) {
        // Up comes before down, so the key is down again whenever a slot looks at it.
        keyUp(game(), 'p', false);
        keyDown(game(), 'p', false);
        stepGame(game());
    }
    EXPECT_TRUE(pauseControl.paused);
    // Letting go must not toggle either, and this slot with the key up makes the next tap a new
    // press.
    keyUp(game(), 'p', false);
    stepGame(game());
    EXPECT_TRUE(pauseControl.paused);
    // A tap inside one slot still counts.
    tapP();
    stepGame(game());
    EXPECT_FALSE(pauseControl.paused);
}

TEST_F(Pause, OnlyARunInPlayPauses) {
    tapP();
    EXPECT_TRUE(stepGame(game()));
    EXPECT_FALSE(pauseControl.paused) << "on the title";
    EXPECT_EQ(game().state, Title);

    startRun();
    // The state is set by hand instead of playing a run to its end.
    game().state = GameOver; // the result screen
    game().stateFrames = 0;
    tapP();
    EXPECT_TRUE(stepGame(game()));
    EXPECT_FALSE(pauseControl.paused) << "on a result screen";
    pauseForFocusLoss(game());
    EXPECT_FALSE(pauseControl.paused);
}

TEST_F(Pause, EscapeWhilePausedAbandonsTheRun) {
    // Both passes share one game, so each has to end on the title with everything released for the
    // next startRun.
    for (bool fromPad : {false, true}) {
        SCOPED_TRACE(fromPad ? "pad Back" : "ESC key");
        startRun();
        tapP();
        stepGame(game());
        ASSERT_TRUE(pauseControl.paused);
        if (fromPad)
            pad.held = PAD_BACK;
        else
            keyDown(game(), 27, false);
        // One slot does it all: it lifts the pause, frees the music and returns to the title.
        EXPECT_TRUE(stepGame(game()));
        EXPECT_EQ(game().state, Title);
        EXPECT_FALSE(pauseControl.paused);
        EXPECT_FALSE(musicPaused());
        pad.held = 0;
        keyUp(game(), 27, false);
        stepGame(game());
        ASSERT_EQ(game().state, Title) << "a fresh ESC on the title would quit";
    }
    // Counted over both passes: the press that abandons a run must not also ask the window to
    // close.
    EXPECT_EQ(t.window.leaveRequests, 0);
}

TEST_F(Pause, PadStartStartsOnTheTitleAndPausesInARun) {
    // pad.held is a level, not an event; a new press needs a slot with the button up in between.
    pad.held = PAD_START;
    stepGame(game());
    ASSERT_EQ(game().state, Playing);
    for (int i = 0; i < 5; ++i)
        stepGame(game());
    EXPECT_FALSE(pauseControl.paused) << "the press that started the run does not pause it";
    pad.held = 0;
    stepGame(game());
    pad.held = PAD_START;
    EXPECT_FALSE(stepGame(game()));
    EXPECT_TRUE(pauseControl.paused);
    stepGame(game()); // still held: no second toggle
    EXPECT_TRUE(pauseControl.paused);
    pad.held = 0;
    stepGame(game());
    pad.held = PAD_START;
    EXPECT_TRUE(stepGame(game()));
    EXPECT_FALSE(pauseControl.paused);
}

TEST_F(Pause, FocusLossPausesARunUnlessSetOtherwise) {
    startRun();
    // The focus call takes effect at once, with no slot run before the check.
    pauseControl.onFocusLoss = false;
    pauseForFocusLoss(game());
    EXPECT_FALSE(pauseControl.paused);
    pauseControl.onFocusLoss = true;
    pauseForFocusLoss(game());
    EXPECT_TRUE(pauseControl.paused);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(stepGame(game())) << "nothing resumes it by itself";
}

TEST_F(Pause, PausedFrameShowsPauseAtTheCentreOnly) {
    if (!gl) GTEST_SKIP() << "no GL context";
    startRun();
    // With the 30 steps in startRun, 150 have passed since the run began.
    for (int i = 0; i < 120; ++i)
        stepGame(game()); // past the two-second start banner
    auto frame = [&] {
        game().drawFrame();
        std::vector<unsigned char> pixels(640 * 480 * 4);
        glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    frame(); // the first draw leaves the GL state every later one starts from
    const std::vector<unsigned char> running = frame();
    tapP();
    stepGame(game());
    ASSERT_TRUE(pauseControl.paused);
    // Only the tap and one held slot lie between the two pictures, so the world is the same in
    // both and what differs comes from the pause.
    const std::vector<unsigned char> paused = frame();
    // A pixel counts as changed when a channel moved by more than the
    // rasteriser's rounding.
    int changed = 0, outside = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // Four bytes a pixel, row by row: x = 2, y = 1 starts at byte 2568. The loop below
            // leaves alpha out.
            const unsigned char* a = &running[(y * 640 + x) * 4];
            const unsigned char* b = &paused[(y * 640 + x) * 4];
            bool differs = false;
            for (int c = 0; c < 3; ++c)
                differs = differs || std::abs(int(a[c]) - int(b[c])) > 24;
            if (!differs) continue;
            // The allowed box is centred on (320, 240), so it makes no difference that
            // glReadPixels delivers the bottom row first.
            ++changed;
            // The banner: five big letters across the middle.
            if (x < 80 || x > 560 || y < 190 || y > 290) ++outside;
        }
    // The first check fails if no banner is drawn, the second if anything beyond it changes, such
    // as a dimmed or moving scene.
    EXPECT_GT(changed, 1000);
    EXPECT_EQ(outside, 0);
}
