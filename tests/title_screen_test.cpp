#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "core/game.h"
#include "shell/title_screen.h"
#include "support/gl_context.h"
#include "support/test_game.h"

namespace {

struct Colour {
    int r, g, b;
};
const Colour kPlain = {230, 230, 230};   // (0.9, 0.9, 0.9)
const Colour kAllyLost = {51, 102, 230}; // (0.2, 0.4, 0.9)
const Colour kTitle = {204, 230, 255};   // (0.8, 0.9, 1)
const Colour kShadow = {51, 89, 166};    // (0.2, 0.35, 0.65)
const Colour kPrompt = {255, 242, 217};  // (1, 0.95, 0.85)

// Lit columns of one colour inside a band of overlay rows, as overlay x.
struct Extent {
    bool any = false;
    float minX = 9, maxX = -9;
};

class TitleScreen : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped()) return;
        useOverlayProjection();
        glDisable(GL_BLEND); // exact colours
        glDisable(GL_TEXTURE_2D);
        testGame.game->buildTexts();
    }

    void draw(int slot0, int slot1, int slot2, int slot3) {
        Game& game = *testGame.game;
        game.bestScores[0] = slot0, game.bestScores[1] = slot1;
        game.bestScores[2] = slot2, game.bestScores[3] = slot3;
        drawTitleScreen();
        gl->swap();
        frame.resize(static_cast<size_t>(gl->width() * gl->height() * 4));
        gl->readAll(frame.data());
    }

    static bool near(const uint8_t* p, Colour c) {
        return std::abs(p[0] - c.r) <= 2 && std::abs(p[1] - c.g) <= 2 && std::abs(p[2] - c.b) <= 2;
    }

    // Calls visit(x, rgba) for every drawn pixel whose centre lies in overlay
    // x [x0, x1], y [y0, y1].
    template <class Visit> void eachPixel(float x0, float x1, float y0, float y1, Visit visit) {
        const int w = gl->width(), h = gl->height();
        for (int py = 0; py < h; ++py) {
            const float y = (py + 0.5f) / h * 2 - 1;
            if (y < y0 || y > y1) continue;
            for (int px = 0; px < w; ++px) {
                const float x = (px + 0.5f) / w * 2 - 1;
                if (x < x0 || x > x1) continue;
                visit(x, &frame[(static_cast<size_t>(py) * w + px) * 4]);
            }
        }
    }

    // Pixels of colour c whose centres lie in overlay x [x0, x1], y [y0, y1].
    Extent extent(Colour c, float x0, float x1, float y0, float y1) {
        Extent e;
        eachPixel(x0, x1, y0, y1, [&](float x, const uint8_t* p) {
            if (!near(p, c)) return;
            e.any = true;
            e.minX = std::fmin(e.minX, x);
            e.maxX = std::fmax(e.maxX, x);
        });
        return e;
    }

    // Anything lit at all in the band.
    bool anyLit(float x0, float x1, float y0, float y1) {
        bool lit = false;
        eachPixel(x0, x1, y0, y1, [&](float, const uint8_t* p) {
            if (p[0] | p[1] | p[2]) lit = true;
        });
        return lit;
    }

    TestGame testGame;
    std::vector<uint8_t> frame;
};

// One pixel is 1/320 across; allow a point's own half-size and rounding.
constexpr float kSlack = 0.012f;

} // namespace

TEST_F(TitleScreen, BestScoresStandInTheirCornersInTheirColours) {
    draw(1200, 0, 0, 800);

    // Slot 0, EASY: the label centred at -0.75 on row -0.7 (4 cells of
    // 2.4 * 0.03, glyphs 0.06 wide) and 1200 centred at -0.22.
    const Extent easyLabel = extent(kPlain, -1.0f, -0.5f, -0.745f, -0.655f);
    ASSERT_TRUE(easyLabel.any);
    EXPECT_NEAR(easyLabel.minX, -0.75f - 0.138f, kSlack);
    EXPECT_NEAR(easyLabel.maxX, -0.75f + 0.138f, kSlack);
    const Extent easyNumber = extent(kPlain, -0.5f, 1.0f, -0.745f, -0.655f);
    ASSERT_TRUE(easyNumber.any);
    EXPECT_NEAR(easyNumber.minX, -0.22f - 3 * 0.036f - 0.002f, kSlack); // "1" is narrow
    EXPECT_NEAR(easyNumber.maxX, -0.22f + 3 * 0.036f + 0.03f, kSlack);
    EXPECT_LT(easyNumber.maxX, -0.05f);

    // Slot 3, NORMAL with the ally lost: label at 0.25 on row -0.8, 800 at 0.81, blue.
    const Extent normalLabel = extent(kAllyLost, -1.0f, 0.55f, -0.845f, -0.755f);
    ASSERT_TRUE(normalLabel.any);
    EXPECT_NEAR(normalLabel.minX, 0.25f - 0.21f, kSlack);
    EXPECT_NEAR(normalLabel.maxX, 0.25f + 0.21f, kSlack);
    const Extent normalNumber = extent(kAllyLost, 0.55f, 1.0f, -0.845f, -0.755f);
    ASSERT_TRUE(normalNumber.any);
    EXPECT_NEAR(normalNumber.minX, 0.81f - 2 * 0.036f - 0.03f, kSlack);
    EXPECT_NEAR(normalNumber.maxX, 0.81f + 2 * 0.036f + 0.03f, kSlack);

    // The empty slots 1 (EASY, lower row) and 2 (NORMAL, upper row) draw nothing.
    EXPECT_FALSE(anyLit(-1.0f, -0.02f, -0.845f, -0.755f));
    EXPECT_FALSE(anyLit(0.02f, 1.0f, -0.745f, -0.655f));
}

TEST_F(TitleScreen, TitleShadowAndPromptAreDrawnWithoutScoreLines) {
    draw(0, 0, 0, 0);
    EXPECT_FALSE(anyLit(-1.0f, 1.0f, -1.0f, -0.6f));

    // Title centred at (0, 0.5), 12 cells of 2.2 * 0.07: the pixels span +-13.1 * 0.07.
    const Extent title = extent(kTitle, -1.0f, 1.0f, 0.4f, 0.6f);
    ASSERT_TRUE(title.any);
    EXPECT_NEAR(title.minX, -0.917f, kSlack);
    EXPECT_NEAR(title.maxX, 0.917f, kSlack);
    // The shadow shows right of and below the title.
    const Extent shadow = extent(kShadow, -1.0f, 1.0f, 0.3f, 0.55f);
    ASSERT_TRUE(shadow.any);
    EXPECT_GT(shadow.maxX, title.maxX);
    EXPECT_FALSE(extent(kShadow, -1.0f, 1.0f, 0.56f, 1.0f).any);

    // "PRESS SPACE KEY" centred at (0, -0.5): 15 cells of 2.2 * 0.04, +-16.4 * 0.04.
    const Extent prompt = extent(kPrompt, -1.0f, 1.0f, -0.56f, -0.44f);
    ASSERT_TRUE(prompt.any);
    EXPECT_NEAR(prompt.minX, -0.656f, kSlack);
    EXPECT_NEAR(prompt.maxX, 0.656f, kSlack);
}

TEST_F(TitleScreen, NegativeBestShowsItsLabelButNoNumber) {
    draw(0, 0, -5, 0);
    EXPECT_TRUE(extent(kPlain, -1.0f, 0.55f, -0.745f, -0.655f).any);
    EXPECT_FALSE(anyLit(0.55f, 1.0f, -1.0f, -0.6f));
}
