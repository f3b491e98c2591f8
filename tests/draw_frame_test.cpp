#include "shell/draw_frame.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include "core/camera.h"
#include "core/game.h"
#include "machines/enemy.h"
#include "machines/player.h"
#include "support/gl_context.h"
#include "support/test_game.h"

class DrawFrameTest : public GlTest {
  protected:
    TestGame run;
    Game& game = *run.game;
    std::vector<uint8_t> all = std::vector<uint8_t>(640 * 480 * 4);

    // Set-up, then SPACE on the title: the first frame of a fresh run.
    void startRun() {
        game.update(); // set-up: texts and cloud texture need the context
        ASSERT_EQ(game.state, Title);
        game.keys = KEY_SPACE;
        game.update();
        ASSERT_EQ(game.state, Playing);
        game.keys = 0;
    }
    void drawAndRead() {
        game.drawFrame();
        gl->readAll(all.data());
    }
    Rgba at(int x, int y) const {
        const uint8_t* p = all.data() + (y * 640 + x) * 4;
        return Rgba{p[0], p[1], p[2], p[3]};
    }
    int grey(int x, int y) const {
        const Rgba p = at(x, y);
        return std::min({p.r, p.g, p.b});
    }
    // Brightest grey over columns x0..x1 of row y.
    int brightestInRow(int x0, int x1, int y) const {
        int best = 0;
        for (int x = x0; x <= x1; ++x)
            best = std::max(best, grey(x, y));
        return best;
    }
    int brightestInColumn(int x, int y0, int y1) const {
        int best = 0;
        for (int y = y0; y <= y1; ++y)
            best = std::max(best, grey(x, y));
        return best;
    }
};

TEST_F(DrawFrameTest, SetUpFrameIsOnlyClearedAndSwapped) {
    // Leave something on the drawable that the clear has to remove.
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    ASSERT_EQ(game.state, ::SetUp);
    drawAndRead();
    EXPECT_EQ(run.window.swaps, 1);
    int lit = 0;
    for (size_t i = 0; i < all.size(); i += 4)
        lit += (all[i] | all[i + 1] | all[i + 2]) != 0;
    EXPECT_EQ(lit, 0);
}

// The bar: x -0.98..-0.94 (pixels 6..19), y -0.9..0.9 (pixels 24..456).
TEST_F(DrawFrameTest, FuelGaugeFrameAndFill) {
    startRun();
    struct Case {
        int fuel, target;
        bool bluish;
    } cases[] = {
        {2700, 2700, false}, // half full and settled: white fill up to y = 0
        {2700, 5400, true},  // still climbing to its target: bluish fill
        {0, 0, false},       // empty: only the frame
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fuel);
        game.player->fuel = k.fuel;
        game.player->fuelTarget = k.target;
        drawAndRead();

        // The frame: both side lines, top and bottom lines, nothing beyond.
        for (int y : {60, 240, 420}) {
            EXPECT_GE(brightestInRow(5, 8, y), 215) << y;
            EXPECT_GE(brightestInRow(17, 20, y), 215) << y;
            EXPECT_LT(brightestInRow(0, 3, y), 200) << y;
            EXPECT_LT(brightestInRow(22, 26, y), 200) << y;
        }
        EXPECT_GE(brightestInColumn(13, 22, 26), 215);
        EXPECT_GE(brightestInColumn(13, 454, 458), 215);
        EXPECT_LT(brightestInColumn(13, 460, 470), 200);
        EXPECT_LT(brightestInColumn(13, 10, 20), 200);

        // The fill rises from -0.9 to -0.9 + 1.8 * fuel / maxFuel.
        const Rgba low = at(12, 120);
        const Rgba high = at(12, 350);
        EXPECT_LT(std::min({high.r, high.g, high.b}), 180);
        if (k.fuel == 0) {
            EXPECT_LT(std::min({low.r, low.g, low.b}), 180);
        } else {
            EXPECT_GE(low.b, 190);
            EXPECT_LT(grey(12, 245), 180); // just above y = 0
            if (k.bluish)
                EXPECT_GE(low.b - low.r, 30);
            else
                EXPECT_LE(low.b - low.r, 12);
        }
    }
}

// The radar halves whatever lies under a 120-pixel square 15 pixels from the
// right and bottom edges; the same scene without overlay is the reference.
TEST_F(DrawFrameTest, RadarDarkensItsSquareByHalf) {
    startRun();
    drawAndRead();
    const std::vector<uint8_t> playing = all;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 505);
    EXPECT_EQ(viewport[1], 15);
    EXPECT_EQ(viewport[2], 120);
    EXPECT_EQ(viewport[3], 120);

    game.state = Title; // field and clouds only, from the same camera
    game.camera->followPlayer(*game.player);
    drawAndRead();
    const std::vector<uint8_t>& scene = all;

    auto channel = [](const std::vector<uint8_t>& image, int x, int y, int c) {
        return static_cast<int>(image[(y * 640 + x) * 4 + c]);
    };
    int halved = 0, marked = 0, ground = 0;
    for (int y = 15; y < 135; ++y) {
        for (int x = 505; x < 625; ++x) {
            // The title screen's own texts may cover part of the square.
            if (std::max({channel(scene, x, y, 0), channel(scene, x, y, 1),
                          channel(scene, x, y, 2)}) > 160)
                continue;
            ++ground;
            bool half = true, brighter = false;
            for (int c = 0; c < 3; ++c) {
                const int expected = channel(scene, x, y, c) / 2;
                half = half && std::abs(channel(playing, x, y, c) - expected) <= 2;
                brighter = brighter || channel(playing, x, y, c) > expected + 2;
            }
            halved += half;
            marked += brighter && !half; // compass letters and machines on the radar
        }
    }
    EXPECT_GE(ground, 120 * 120 * 9 / 10);
    EXPECT_GE(halved, ground * 95 / 100);
    EXPECT_EQ(halved + marked, ground); // nothing darker than half
    // Just outside the square the scene is untouched.
    for (int y = 20; y < 130; y += 10) {
        for (int x : {503, 626}) {
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(channel(playing, x, y, c), channel(scene, x, y, c), 1) << x << "," << y;
        }
    }
    for (int x = 510; x < 620; x += 10) {
        for (int y : {13, 136}) {
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(channel(playing, x, y, c), channel(scene, x, y, c), 1) << x << "," << y;
        }
    }
}

TEST_F(DrawFrameTest, FrameEndsInTheStateTheNextOneRelies) {
    startRun();
    const int swaps = run.window.swaps;
    drawAndRead();
    EXPECT_EQ(run.window.swaps, swaps + 1);
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint blend[2];
    glGetIntegerv(GL_BLEND_SRC, &blend[0]);
    glGetIntegerv(GL_BLEND_DST, &blend[1]);
    EXPECT_EQ(blend[0], GL_SRC_ALPHA);
    EXPECT_EQ(blend[1], GL_ONE_MINUS_SRC_ALPHA);
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1); // every push popped
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DrawFrameTest, TitleShowsNoGaugesAndNoRadar) {
    game.update();
    ASSERT_EQ(game.state, Title);
    drawAndRead();
    EXPECT_LT(brightestInRow(5, 8, 240), 200); // no fuel gauge frame
    EXPECT_LT(brightestInRow(17, 20, 240), 200);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640); // the radar never set its viewport
    EXPECT_EQ(viewport[3], 480);
}

// The score's digits sit centred on 0.95 - 0.03 per digit.
TEST_F(DrawFrameTest, ScoreMovesLeftWithEachDigit) {
    startRun();
    game.score = -1; // negative numbers are not drawn: the bare background
    drawAndRead();
    const std::vector<uint8_t> background = all;
    struct Case {
        int score;
        float centre;
    } cases[] = {{0, 0.92f}, {88, 0.89f}, {80808, 0.80f}};
    for (const Case& k : cases) {
        game.score = k.score;
        drawAndRead();
        // Leftmost and rightmost columns the score changed, y 0.85..1.
        int left = 640, right = -1;
        for (int y = 444; y < 480; ++y)
            for (int x = 320; x < 640; ++x)
                for (int c = 0; c < 3; ++c)
                    if (all[(y * 640 + x) * 4 + c] != background[(y * 640 + x) * 4 + c]) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
        ASSERT_LE(left, right) << k.score;
        const float centre = (static_cast<float>(left + right + 1) / 2.0f) / 320.0f - 1.0f;
        EXPECT_NEAR(centre, k.centre, 0.01f) << k.score;
    }
}

// The arrow (white, half transparent) and its label point at the nearest
// target once no opposing machine is on the screen, from stage phase 2 on.
TEST_F(DrawFrameTest, TargetArrowPointsAtAnOffScreenHostile) {
    startRun();
    game.player->heading = 90.0f;
    game.player->refreshDirection();
    game.camera->followPlayer(*game.player); // screen up is +y
    const float* camera = game.camera->position;
    struct Case {
        float dx, dy; // the hostile relative to the camera
        bool arrow;
        float x0, x1, y0, y1; // overlay box holding every changed pixel
    } cases[] = {
        {0.0f, 5000.0f, true, -0.2f, 0.2f, 0.8f, 1.0f},    // ahead: (0, 0.93), label (0, 0.84)
        {5000.0f, 0.0f, true, 0.7f, 1.0f, -0.1f, 0.1f},    // right: (0.9, 0), label (0.81, 0)
        {0.0f, -5000.0f, true, -0.2f, 0.2f, -1.0f, -0.8f}, // behind
        {0.0f, 600.0f, false, 0, 0, 0, 0},                 // on the screen: no arrow
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.dy + 2 * k.dx);
        Enemy* hostile = game.enemies->spawn(game.player, 4, 0, 1, camera[0] + k.dx,
                                             camera[1] + k.dy, 0.0f, 0.0f, 0.0f, 0, 10, 0);
        ASSERT_NE(hostile, nullptr);
        game.stagePhase = 0; // no arrow before phase 2, and no help lines
        drawAndRead();
        const std::vector<uint8_t> reference = all;
        game.stagePhase = 2;
        drawAndRead();
        int changed = 0, outsideBox = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const size_t i = (static_cast<size_t>(y) * 640 + x) * 4;
                if (all[i] == reference[i] && all[i + 1] == reference[i + 1] &&
                    all[i + 2] == reference[i + 2])
                    continue;
                ++changed;
                const float ox = (static_cast<float>(x) + 0.5f) / 320.0f - 1.0f;
                const float oy = (static_cast<float>(y) + 0.5f) / 240.0f - 1.0f;
                outsideBox += !(ox >= k.x0 && ox <= k.x1 && oy >= k.y0 && oy <= k.y1);
            }
        }
        if (k.arrow) {
            EXPECT_GT(changed, 40);
            EXPECT_EQ(outsideBox, 0);
        } else {
            EXPECT_EQ(changed, 0);
        }
        game.enemies->destroyEnemies();
    }
}
