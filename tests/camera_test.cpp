/*
 * Checks where the camera stands relative to the player, how the zoom key switches between two
 * views, and how a hit shakes the picture. handleZoomKey sets the follow distance that
 * followPlayer then uses, so the first test presses the key before following again. The shake
 * takes numbers from sharedRandom, so its test compares that generator with a copy.
 */
#include <gtest/gtest.h>

#include "core/camera.h"
#include "core/game.h"
#include "machines/player.h"
#include "support/test_game.h"

TEST(Camera, FollowsAheadOfThePlayerAndTurnsWithIt) {
    TestGame tg;
    Player* p = theGame->player;
    p->position[0] = 0.0f;
    p->position[1] = -2500.0f;
    p->position[2] = 0.0f;
    p->heading = 90.0f;
    p->refreshDirection();
    Camera camera;
    camera.followPlayer(*p);
    EXPECT_NEAR(camera.position[0], 0.0f, 1e-3);
    // Heading 90 faces +y, so the near view puts the camera at -2500 + 550 = -1950.
    EXPECT_NEAR(camera.position[1], -1950.0f, 1e-3);
    EXPECT_FLOAT_EQ(camera.position[2], 0.0f);
    // The camera's heading is the player's less 90: 0 here, and 90 once the player turns to 180.
    EXPECT_FLOAT_EQ(camera.heading, 0.0f);
    EXPECT_FLOAT_EQ(camera.direction[0], 1.0f);
    EXPECT_FLOAT_EQ(camera.direction[1], 0.0f);

    // Far view, player turned to heading 180 (facing -x).
    camera.handleZoomKey(true);
    p->heading = 180.0f;
    p->refreshDirection();
    camera.followPlayer(*p);
    EXPECT_NEAR(camera.position[0], -750.0f, 1e-3);
    EXPECT_NEAR(camera.position[1], -2500.0f, 1e-3);
    EXPECT_FLOAT_EQ(camera.heading, 90.0f);
    EXPECT_NEAR(camera.direction[1], 1.0f, 1e-6);
}

TEST(Camera, ZoomTogglesOncePerPress) {
    // Only a change from released to held toggles, so the view switches at steps 1, 5 and 7.
    struct Step {
        bool held;
        float zoom;
        float followDistance;
    } steps[] = {
        {false, 0.6f, 550.0f}, {true, 0.4f, 750.0f}, {true, 0.4f, 750.0f},  {true, 0.4f, 750.0f},
        {false, 0.4f, 750.0f}, {true, 0.6f, 550.0f}, {false, 0.6f, 550.0f}, {true, 0.4f, 750.0f},
    };
    Camera camera;
    EXPECT_FLOAT_EQ(camera.zoom, 0.6f);
    EXPECT_FLOAT_EQ(camera.followDistance, 550.0f);
    int i = 0;
    for (const Step& s : steps) {
        camera.handleZoomKey(s.held);
        EXPECT_FLOAT_EQ(camera.zoom, s.zoom) << "step " << i;
        EXPECT_FLOAT_EQ(camera.followDistance, s.followDistance) << "step " << i;
        EXPECT_EQ(camera.zoomKeyHeld, s.held) << "step " << i;
        ++i;
    }
}

TEST(Camera, ShakeDrawsOnlyAfterAFreshHit) {
    TestGame tg;
    Player* p = theGame->player;
    p->lastHitPower = 20;
    for (int frames : {0, 1, 30}) {
        p->hitFrames = frames;
        XorShift128 before = sharedRandom;
        // The 7s show that computeShake writes zeros itself up to frame 30.
        float shake[2] = {7.0f, 7.0f};
        theGame->camera->computeShake(p->hitFrames, p->lastHitPower, shake);
        EXPECT_EQ(shake[0], 0.0f);
        EXPECT_EQ(shake[1], 0.0f);
        EXPECT_EQ(sharedRandom.w, before.w) << "hitFrames " << frames;
        EXPECT_EQ(sharedRandom.x, before.x) << "hitFrames " << frames;
    }
    for (int frames : {31, 60, 120}) {
        p->hitFrames = frames;
        XorShift128 expected = sharedRandom;
        // The first draw feeds shake[1] and the second shake[0]; at 60 frames t is 2, which bounds
        // each by 20.
        int r1 = static_cast<int>(expected.next() & 0xFFFFu);
        int r2 = static_cast<int>(expected.next() & 0xFFFFu);
        float t = static_cast<float>(frames) / 30.0f;
        float shake[2];
        theGame->camera->computeShake(p->hitFrames, p->lastHitPower, shake);
        EXPECT_FLOAT_EQ(shake[0], (static_cast<float>(r2) / 65536.0f - 0.5f) * 20.0f * t);
        EXPECT_FLOAT_EQ(shake[1], (static_cast<float>(r1) / 65536.0f - 0.5f) * 20.0f * t);
        EXPECT_LE(std::abs(shake[0]), 10.0f * t);
        EXPECT_EQ(sharedRandom.w, expected.w);
        EXPECT_EQ(sharedRandom.x, expected.x);
    }
}
