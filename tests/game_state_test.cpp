#include <gtest/gtest.h>

#include <filesystem>

#include "core/camera.h"
#include "machines/enemy.h"
#include "machines/player.h"
#include "support/gl_context.h"
#include "support/score_bytes.h"
#include "support/test_game.h"

namespace {

class GameFlow : public ::testing::Test {
  protected:
    void SetUp() override { testGlContext(); }

    Game& g() { return *t.game; }
    // One update with the given keys held.
    void step(int keys) {
        g().keys = keys;
        g().update();
    }
    // Past set-up, on the title screen.
    void toTitle() {
        g().update();
        ASSERT_EQ(g().state, Title);
    }
    void startRun() {
        toTitle();
        step(KEY_SPACE);
        ASSERT_EQ(g().state, Playing);
        step(0);
    }

    TestGame t;
};

bool atRunStart(const Player* p) {
    return p->position[0] == 0.0f && p->position[1] == -2500.0f && p->position[2] == 0.0f;
}

} // namespace

TEST_F(GameFlow, ConstructionLeavesTheGameInSetUp) {
    EXPECT_EQ(g().state, GameState::SetUp);
    EXPECT_EQ(g().stateFrames, 0);
    EXPECT_EQ(g().difficulty, 2);
    EXPECT_EQ(g().keys, 0);
    EXPECT_EQ(g().score, 0);
    ASSERT_NE(g().player, nullptr);
    EXPECT_EQ(g().player->next, g().enemies);
    EXPECT_NE(g().camera, nullptr);
    EXPECT_NE(g().field, nullptr);
    EXPECT_NE(g().items, nullptr);
    EXPECT_NE(g().sounds, nullptr);
    EXPECT_NE(g().music, nullptr);
    // The best scores are read and written straight back, creating the file.
    EXPECT_TRUE(std::filesystem::exists(t.folder + "score.dat"));
}

TEST_F(GameFlow, FirstUpdateBuildsTextsAndGoesToTheTitle) {
    EXPECT_EQ(g().titleText, nullptr);
    g().update();
    EXPECT_EQ(g().state, Title);
    EXPECT_EQ(g().stateFrames, 1);
    EXPECT_NE(g().titleText, nullptr);
    EXPECT_NE(g().digitTexts[9], nullptr);

    // The title view turns by 0.1 degree per update.
    float heading = g().player->heading;
    step(0);
    step(0);
    EXPECT_FLOAT_EQ(g().player->heading, heading + 0.2f);
    EXPECT_EQ(g().stateFrames, 3);
}

TEST_F(GameFlow, SpaceStartsAFreshRun) {
    toTitle();
    g().score = 777;
    g().playFrames = 500;
    g().difficulty = 1;
    g().allyLost = true;
    g().stagePhase = 5;
    g().player->position[0] = 123.0f;
    step(KEY_SPACE | KEY_Z);
    EXPECT_EQ(g().state, Playing);
    EXPECT_EQ(g().stateFrames, 0);
    EXPECT_EQ(g().score, 0);
    EXPECT_EQ(g().playFrames, 0);
    EXPECT_EQ(g().difficulty, 0);
    EXPECT_FALSE(g().allyLost);
    EXPECT_EQ(g().keys, 0); // held keys count as released until their next key-down
    EXPECT_TRUE(atRunStart(g().player));
    EXPECT_EQ(g().player->next, g().enemies);
    EXPECT_EQ(g().camera->zoom, 0.6f);
    EXPECT_EQ(t.window.leaveRequests, 0);

    step(KEY_LEFT | KEY_Z);
    EXPECT_EQ(g().playFrames, 1);
    EXPECT_EQ(g().stateFrames, 1);
    EXPECT_EQ(g().player->controls, KEY_LEFT | KEY_Z);
}

TEST_F(GameFlow, PlayingClearsMissileAlertsAlongTheChain) {
    startRun();
    g().player->missileAlert = true;
    g().enemies->missileAlert = true;
    step(0);
    EXPECT_FALSE(g().player->missileAlert);
    EXPECT_FALSE(g().enemies->missileAlert);
}

TEST_F(GameFlow, EscapeReturnsThenQuitsOnlyOnAFreshPress) {
    startRun();
    int frames = g().playFrames;
    step(KEY_ESC);
    EXPECT_EQ(g().state, Title);
    EXPECT_EQ(g().stateFrames, 0);
    EXPECT_EQ(g().playFrames, frames + 1); // kept for the report line

    step(KEY_ESC); // still held: no quit
    step(KEY_ESC);
    EXPECT_EQ(t.window.leaveRequests, 0);
    EXPECT_EQ(g().playFrames, frames + 1);
    step(0);
    EXPECT_EQ(t.window.leaveRequests, 0);
    step(KEY_ESC);
    EXPECT_EQ(t.window.leaveRequests, 1);
    EXPECT_EQ(g().state, Title);
}

TEST_F(GameFlow, FreshEscapeOnTheFirstTitleQuits) {
    toTitle();
    step(KEY_ESC);
    EXPECT_EQ(t.window.leaveRequests, 1);
}

TEST_F(GameFlow, SpaceAndEscapeTogetherStartAndAbandonARun) {
    toTitle();
    g().score = 4321;
    step(KEY_SPACE | KEY_ESC);
    EXPECT_EQ(g().state, Title);
    EXPECT_EQ(g().stateFrames, 0);
    EXPECT_EQ(g().score, 0);
    EXPECT_TRUE(atRunStart(g().player));
    EXPECT_EQ(t.window.leaveRequests, 0);
    // The ESC was copied into the old player's controls; the new player has
    // seen no keys yet, so the next ESC (a key repeat) counts as fresh.
    EXPECT_EQ(g().player->controls, 0);
    step(KEY_ESC);
    EXPECT_EQ(t.window.leaveRequests, 1);
}

TEST_F(GameFlow, ZoomTogglesOncePerPressInEveryInputState) {
    toTitle();
    step(KEY_V);
    EXPECT_EQ(g().camera->zoom, 0.4f);
    step(KEY_V);
    EXPECT_EQ(g().camera->zoom, 0.4f);
    step(0);
    EXPECT_FALSE(g().camera->zoomKeyHeld);
    step(KEY_V);
    EXPECT_EQ(g().camera->zoom, 0.6f);
}

TEST(ScoreSlot, DifficultyAndAllyPickTheSlot) {
    struct Case {
        int difficulty;
        bool allyLost;
        int slot;
    } cases[] = {{2, false, 0}, {2, true, 1},  {1, false, 2},
                 {1, true, 3},  {0, false, 2}, {0, true, 3}}; // no choice made counts as NORMAL
    for (const Case& c : cases)
        EXPECT_EQ(scoreSlot(c.difficulty, c.allyLost), c.slot) << c.difficulty << " " << c.allyLost;
}

TEST_F(GameFlow, ResultScreensLast300FramesThenSaveIntoTheRunsSlot) {
    struct Case {
        GameState result;
        int difficulty;
        bool allyLost;
        int slot;
    } cases[] = {{GameOver, 2, false, 0}, {GameClear, 1, true, 3}, {GameOver, 0, false, 2}};
    int score = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        startRun();
        g().difficulty = c.difficulty;
        g().allyLost = c.allyLost;
        g().score = ++score;
        int before[4];
        for (int i = 0; i < 4; ++i)
            before[i] = g().bestScores[i];
        // As the combat code does when the player or the last boss is wrecked.
        g().state = c.result;
        g().stateFrames = 0;
        int playFrames = g().playFrames;
        for (int i = 0; i < 300; ++i)
            step(0);
        EXPECT_EQ(g().state, c.result);
        EXPECT_EQ(g().stateFrames, 300);
        EXPECT_EQ(g().playFrames, playFrames); // stops counting on the result screen
        EXPECT_EQ(g().bestScores[c.slot], before[c.slot]);
        step(0);
        EXPECT_EQ(g().state, Title);
        EXPECT_EQ(g().stateFrames, 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(g().bestScores[i], i == c.slot ? score : before[i]) << "slot " << i;
        EXPECT_EQ(g().score, score); // the title keeps showing the last run's score
        toTitle();
    }
}

TEST_F(GameFlow, AbandonedRunSavesNothing) {
    startRun();
    g().score = 999;
    step(KEY_ESC);
    EXPECT_EQ(g().state, Title);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g().bestScores[i], 0);
    EXPECT_EQ(readFile(t.folder + "score.dat"), littleEndian({0, 0, 0, 0}));
}

// Skipping a result screen with ESC saves the run as its end would, at once,
// then the title runs; the ESC still held there does not quit. The cases run
// one after another in one game, so the best scores add up.
TEST_F(GameFlow, EscapeOnAResultScreenSavesThenReturnsToTheTitle) {
    struct Case {
        GameState result;
        int difficulty;
        bool allyLost;
        int score;
        int framesShown; // updates of the result screen before the ESC
        std::vector<int32_t> saved;
    } cases[] = {{GameOver, 2, false, 6240, 0, {6240, 0, 0, 0}},
                 {GameClear, 1, true, 7000, 150, {6240, 0, 0, 7000}},
                 {GameOver, 0, false, 50, 299, {6240, 0, 50, 7000}},
                 {GameClear, 2, false, 6000, 10, {6240, 0, 50, 7000}}}; // lower: kept
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        startRun();
        g().difficulty = c.difficulty;
        g().allyLost = c.allyLost;
        g().score = c.score;
        g().state = c.result;
        g().stateFrames = 0;
        for (int i = 0; i < c.framesShown; ++i)
            step(0);
        ASSERT_EQ(g().state, c.result);
        step(KEY_ESC);
        EXPECT_EQ(g().state, Title);
        EXPECT_EQ(g().stateFrames, 0);
        EXPECT_EQ(std::vector<int>(g().bestScores, g().bestScores + 4),
                  std::vector<int>(c.saved.begin(), c.saved.end()));
        EXPECT_EQ(readFile(t.folder + "score.dat"),
                  littleEndian({c.saved[0], c.saved[1], c.saved[2], c.saved[3]}));
        step(KEY_ESC); // still held
        EXPECT_EQ(t.window.leaveRequests, 0);
        step(0);
    }
    step(KEY_ESC);
    EXPECT_EQ(t.window.leaveRequests, 1);
}
