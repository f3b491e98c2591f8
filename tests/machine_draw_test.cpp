// Machine silhouettes, gauges and chain passes, read back from the headless
// GL context with the world drawn one unit per pixel around the origin.
#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "core/camera.h"
#include "core/game.h"
#include "machines/machine.h"
#include "support/gl_context.h"
#include "support/test_game.h"
#include "text/dot_text.h"

namespace {

class MachineDrawTest : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        usePixelProjection();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        Camera* camera = theGame->camera;
        camera->position[0] = camera->position[1] = camera->position[2] = 0.0f;
        camera->heading = 0.0f;
        camera->zoom = 0.6f;
    }
    void TearDown() override {
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisable(GL_BLEND);
    }

    // Pixel under world point (x, y).
    Rgba world(float x, float y) {
        glFinish();
        return pixel(320 + static_cast<int>(std::floor(x)), 240 + static_cast<int>(std::floor(y)));
    }
    bool isBlack(Rgba p) { return p.r == 0 && p.g == 0 && p.b == 0; }
    bool near(int value, int expected) { return std::abs(value - expected) <= 1; }
    bool isGrey(Rgba p, int level) {
        return near(p.r, level) && near(p.g, level) && near(p.b, level);
    }
    // Any pixel of the world box with the given colour (within 1).
    bool boxHas(float x0, float y0, float x1, float y1, int r, int g, int b) {
        glFinish();
        for (int y = static_cast<int>(y0); y <= static_cast<int>(y1); ++y) {
            for (int x = static_cast<int>(x0); x <= static_cast<int>(x1); ++x) {
                Rgba p = pixel(320 + x, 240 + y);
                if (near(p.r, r) && near(p.g, g) && near(p.b, b)) {
                    return true;
                }
            }
        }
        return false;
    }
    void clear() { glClear(GL_COLOR_BUFFER_BIT); }

    TestGame tg;
};

// Local body point (-20.5, 3.5) of shape 0 lies inside the fill, clear of
// every edge; turned by the heading into the world.
void bodyPoint(float heading, float& x, float& y) {
    float a = heading * 3.141592f / 180.0f;
    float lx = -20.5f;
    float ly = 3.5f;
    x = lx * std::cos(a) - ly * std::sin(a);
    y = lx * std::sin(a) + ly * std::cos(a);
}

void setFill(Machine& m, float r, float g, float b) {
    m.fillColour[0] = r;
    m.fillColour[1] = g;
    m.fillColour[2] = b;
}

} // namespace

TEST_F(MachineDrawTest, SilhouetteFollowsPositionAndHeading) {
    struct Case {
        float heading, x, y;
    } cases[] = {
        {90.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {90.0f, 100.0f, -50.0f}, {200.0f, -120.0f, 80.0f}};
    for (const Case& c : cases) {
        clear();
        Machine m;
        m.heading = c.heading;
        m.position[0] = c.x;
        m.position[1] = c.y;
        m.draw();
        float bx, by;
        bodyPoint(c.heading, bx, by);
        EXPECT_TRUE(isGrey(world(c.x + bx, c.y + by), 102)) << "heading " << c.heading;
        // Where the same point would fall a quarter turn off: outside the body.
        bodyPoint(c.heading + 90.0f, bx, by);
        EXPECT_TRUE(isBlack(world(c.x + bx, c.y + by))) << "heading " << c.heading;
        // The outline ring of radius 40 in the line colour, 90 degrees left of the nose.
        float a = (c.heading + 90.0f) * 3.141592f / 180.0f;
        float ox = c.x + 40.0f * std::cos(a);
        float oy = c.y + 40.0f * std::sin(a);
        EXPECT_TRUE(boxHas(ox - 2, oy - 2, ox + 2, oy + 2, 230, 240, 255)) << c.heading;
        EXPECT_TRUE(isBlack(world(c.x + 60.0f * std::cos(a), c.y + 60.0f * std::sin(a))));
    }
}

TEST_F(MachineDrawTest, BlinkAndHitFlashBrightenTheFill) {
    struct Case {
        int shieldFrames, hitFrames, level;
    } cases[] = {
        {0, 0, 102},  {5, 0, 102},  {6, 0, 178},  {11, 0, 178}, {12, 0, 102},
        {17, 0, 102}, {18, 0, 178}, {0, 60, 178}, {0, 59, 102}, {0, 58, 178},
        {0, 52, 178}, {0, 51, 102}, {6, 60, 178},
    };
    float bx, by;
    bodyPoint(90.0f, bx, by);
    for (const Case& c : cases) {
        clear();
        Machine m; // kind 1: no gauge over the body
        m.shieldFrames = c.shieldFrames;
        m.hitFrames = c.hitFrames;
        m.draw();
        Rgba p = world(bx, by);
        EXPECT_TRUE(isGrey(p, c.level)) << "shield " << c.shieldFrames << " hit " << c.hitFrames
                                        << " got " << p.r << "," << p.g << "," << p.b;
    }
    // The flash lifts each channel by up to 0.3 and never touches alpha.
    clear();
    Machine red;
    setFill(red, 0.9f, 0.2f, 0.0f);
    red.hitFrames = 60;
    red.draw();
    Rgba p = world(bx, by);
    EXPECT_TRUE(near(p.r, 245) && near(p.g, 127) && near(p.b, 76))
        << p.r << "," << p.g << "," << p.b;
}

TEST_F(MachineDrawTest, CullingBeyondViewRangeExceptSelectors) {
    const float range = 960.0f / 0.6f;
    struct Case {
        int kind;
        float cameraX;
        bool drawn;
    } cases[] = {
        {4, range, true},
        {4, std::nextafter(range, 1e9f), false},
        {2, 5000.0f, true},
        {3, 5000.0f, true},
    };
    float bx, by;
    bodyPoint(90.0f, bx, by);
    for (const Case& c : cases) {
        clear();
        theGame->camera->position[0] = c.cameraX;
        Machine m;
        m.kind = c.kind;
        m.draw();
        EXPECT_EQ(isGrey(world(bx, by), 102), c.drawn) << "kind " << c.kind << " at " << c.cameraX;
    }
}

TEST_F(MachineDrawTest, HalfGaugeIsALeftHalfDiscTurnedWithTheView) {
    struct Case {
        float cameraHeading;
        float litX, litY; // world points 80 units from the centre
        float darkX, darkY;
    } cases[] = {
        {0.0f, -80.0f, 0.0f, 80.0f, 0.0f},
        {90.0f, 0.0f, -80.0f, 0.0f, 80.0f},
    };
    for (const Case& c : cases) {
        clear();
        theGame->camera->heading = c.cameraHeading;
        Machine m;
        m.kind = 4;
        m.hp = 250;
        m.buildGauge();
        m.hitFrames = 10;
        m.heading = 37.0f; // the gauge ignores the machine's own heading
        m.draw();
        Rgba lit = world(c.litX, c.litY);
        EXPECT_GT(lit.r, 50) << c.cameraHeading;
        EXPECT_GT(lit.r, lit.g);
        EXPECT_GT(lit.g, lit.b);
        EXPECT_TRUE(isBlack(world(c.darkX, c.darkY))) << c.cameraHeading;
        EXPECT_TRUE(isBlack(world(c.litX * 1.6f, c.litY * 1.6f))); // radius 120
    }
    // No gauge without a hit or repair, and never for the player.
    for (int kind : {4, 1}) {
        clear();
        theGame->camera->heading = 0.0f;
        Machine m;
        m.kind = kind;
        m.hitFrames = kind == 1 ? 10 : 0;
        m.draw();
        EXPECT_TRUE(isBlack(world(-80.0f, 0.0f))) << "kind " << kind;
    }
    clear();
    Machine repairing;
    repairing.kind = 4;
    repairing.repairFrames = 3;
    repairing.draw();
    Rgba full = world(-80.0f, 0.0f);
    EXPECT_GT(full.b, full.r); // full hit points: pale blue
    EXPECT_FALSE(isBlack(world(80.0f, 0.0f)));
}

TEST_F(MachineDrawTest, WreckDrawsGaugeButNoBody) {
    Machine m;
    m.kind = 4;
    m.wrecked = 1;
    m.hp = 250; // a half gauge, so that it shows
    m.buildGauge();
    m.hitFrames = 100;
    setFill(m, 0.0f, 1.0f, 0.0f);
    m.draw();
    float bx, by;
    bodyPoint(90.0f, bx, by);
    Rgba p = world(bx, by);
    EXPECT_LT(p.g, 100) << "wreck body drawn";
    EXPECT_FALSE(boxHas(-45, -45, 45, 45, 230, 240, 255)); // no outline either
    EXPECT_GT(world(-80.0f, 0.0f).r, 50);                  // the gauge stays
}

TEST_F(MachineDrawTest, RadarDrawsFiveTimesLargerAndSkipsSquares) {
    // Local (-100, 15) is outside the normal body but inside the radar one.
    struct Case {
        int shape;
        bool radar;
        bool lit;
    } cases[] = {
        {0, false, false},
        {0, true, true},
        {4, false, false},
        {4, true, false},
    };
    for (const Case& c : cases) {
        clear();
        Machine m;
        m.kind = 4;
        m.shape = c.shape;
        m.rebuildModel();
        m.heading = 0.0f;
        m.hitFrames = 10; // a gauge would show in the normal pass only
        m.drawChain(c.radar, false);
        EXPECT_EQ(isGrey(world(-102.5f, 17.5f), 102), c.lit)
            << "shape " << c.shape << " radar " << c.radar;
        if (c.radar) {
            EXPECT_FALSE(boxHas(-150, -150, 150, 150, 204, 166, 140)) << "gauge in radar";
        }
    }
    // A ground square in the normal pass: its fill reaches 70 units to the corners.
    clear();
    Machine square;
    square.kind = 13;
    square.shape = 4;
    square.rebuildModel();
    square.heading = 0.0f;
    square.drawChain(false, false);
    EXPECT_TRUE(isGrey(world(50.5f, 0.5f), 102));
    EXPECT_TRUE(isGrey(world(60.5f, 60.5f), 102));
    EXPECT_TRUE(isBlack(world(0.5f, 75.5f)));
}

TEST_F(MachineDrawTest, GroundPassAndNormalPassSplitTheChain) {
    // head -> ground A -> flyer B -> ground C (out of place: the ground pass stops at B)
    Machine head, a, b, c;
    head.kind = 0;
    a.kind = 13;
    a.flags = 32;
    b.kind = 4;
    c.kind = 13;
    c.flags = 32;
    head.next = &a;
    a.next = &b;
    b.next = &c;
    Machine* machines[] = {&a, &b, &c};
    const float xs[] = {-150.0f, 0.0f, 150.0f};
    for (int i = 0; i < 3; ++i) {
        machines[i]->position[0] = xs[i];
        machines[i]->heading = 0.0f;
    }
    struct Case {
        bool ground;
        bool drawn[3];
    } cases[] = {{true, {true, false, false}}, {false, {false, true, false}}};
    for (const Case& k : cases) {
        clear();
        head.drawChain(false, k.ground);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(isGrey(world(xs[i] - 20.5f, 3.5f), 102), k.drawn[i])
                << "ground " << k.ground << " machine " << i;
        }
    }
}

TEST_F(MachineDrawTest, ChainIsDrawnTailFirstSoTheHeadIsOnTop) {
    Machine first, second;
    first.kind = 1;
    second.kind = 4;
    first.next = &second;
    setFill(first, 1.0f, 0.0f, 0.0f);
    setFill(second, 0.0f, 0.0f, 1.0f);
    first.draw();
    float bx, by;
    bodyPoint(90.0f, bx, by);
    Rgba p = world(bx, by);
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.b, 0);
}

TEST_F(MachineDrawTest, SelectorLabelBelowTheTargetUntilChosen) {
    DotText label;
    label.build("NORMAL", 6, 0.2f);
    ASSERT_GT(label.pointCount, 0);
    theGame->normalText = &label;
    struct Case {
        int difficulty;
        bool allyLost;
        bool shown;
        int r, g, b;
    } cases[] = {
        {0, false, true, 230, 230, 230},
        {0, true, true, 51, 102, 230},
        {2, false, false, 230, 230, 230}, // EASY was chosen: no NORMAL label
    };
    for (const Case& c : cases) {
        clear();
        theGame->difficulty = c.difficulty;
        theGame->allyLost = c.allyLost;
        Machine m;
        m.kind = 2;
        m.position[1] = 100.0f;
        m.drawChain(false, false);
        EXPECT_EQ(boxHas(-200, -20, 200, 60, c.r, c.g, c.b), c.shown)
            << "difficulty " << c.difficulty;
        EXPECT_FALSE(boxHas(-200, 140, 200, 220, c.r, c.g, c.b)); // not above the target
    }
    theGame->normalText = nullptr;
    theGame->easyText = nullptr;
    clear();
    theGame->difficulty = 0;
    Machine unlabelled;
    unlabelled.kind = 3;
    unlabelled.drawChain(false, false); // texts not built yet: the label is skipped
    EXPECT_FALSE(boxHas(-200, -120, 200, -40, 230, 230, 230));
}

TEST(MachineGauge, FractionColoursAndEmptyGauge) {
    TestGame tg;
    Machine m;
    m.scale = 2.0f;
    m.buildGauge();
    // Full: clockwise from +y round to +y again, radius = scale.
    EXPECT_NEAR(m.gaugeVertices[1][0], 0.0f, 1e-5);
    EXPECT_NEAR(m.gaugeVertices[1][1], 2.0f, 1e-5);
    EXPECT_NEAR(m.gaugeVertices[9][0], 2.0f, 1e-5);
    EXPECT_NEAR(m.gaugeVertices[17][1], -2.0f, 1e-5);
    EXPECT_NEAR(m.gaugeVertices[33][1], 2.0f, 1e-5);
    EXPECT_FLOAT_EQ(m.gaugeColours[5][0], 0.6f);
    EXPECT_FLOAT_EQ(m.gaugeColours[5][1], 0.8f);
    EXPECT_FLOAT_EQ(m.gaugeColours[5][2], 1.0f);
    EXPECT_FLOAT_EQ(m.gaugeColours[5][3], 0.6f);
    EXPECT_FLOAT_EQ(m.gaugeColours[0][3], 0.0f);

    // Half: from -y through -x to +y.
    m.hp = 250;
    m.buildGauge();
    EXPECT_NEAR(m.gaugeVertices[1][1], -2.0f, 1e-5);
    EXPECT_NEAR(m.gaugeVertices[17][0], -2.0f, 1e-5);
    EXPECT_NEAR(m.gaugeVertices[33][1], 2.0f, 1e-5);

    // No maximum to measure against: an empty orange gauge, not NaN.
    m.hp = 0;
    m.maxHp = 0;
    m.buildGauge();
    for (int i = 0; i < 34; ++i) {
        EXPECT_TRUE(std::isfinite(m.gaugeVertices[i][0]) && std::isfinite(m.gaugeVertices[i][1]));
    }
    EXPECT_FLOAT_EQ(m.gaugeColours[3][0], 1.0f);
    EXPECT_FLOAT_EQ(m.gaugeColours[3][1], 0.5f);
    EXPECT_FLOAT_EQ(m.gaugeColours[3][2], 0.1f);
}

TEST(MachineModel, ShapesAndScale) {
    TestGame tg;
    Machine m;
    EXPECT_EQ(m.vertexCount, 10);
    EXPECT_EQ(m.indexCount, 11);
    EXPECT_EQ(m.indices[10], 0);
    EXPECT_EQ(m.indices[9], 9);
    struct Case {
        int shape;
        float scale;
        float v5x;                 // body vertex 5, x
        float o0x, o0y, o16x, o8y; // outline points 0, 16, 8
    } cases[] = {
        {0, 1.0f, -65.0f, 40.0f, 0.0f, -40.0f, 40.0f},
        {1, 1.0f, -78.0f, 24.0f, 0.0f, 24.0f, 0.0f},
        {1, 2.0f, -156.0f, 48.0f, 0.0f, 48.0f, 0.0f},
        {2, 1.0f, -25.0f, 50.0f, 0.0f, -50.0f, 50.0f},
        {3, 1.0f, -25.0f, 46.0f, 0.0f, -46.0f, 42.0f},
        {4, 0.5f, 15.0f * std::cos(3.141592f), 35.3553f, 35.3553f, 35.3553f, 35.3553f},
    };
    for (const Case& c : cases) {
        m.shape = c.shape;
        m.scale = c.scale;
        m.rebuildModel();
        EXPECT_NEAR(m.vertices[5 * 3], c.v5x, 1e-3) << "shape " << c.shape;
        EXPECT_NEAR(m.outline[0][0], c.o0x, 1e-3) << "shape " << c.shape;
        EXPECT_NEAR(m.outline[0][1], c.o0y, 1e-3) << "shape " << c.shape;
        EXPECT_NEAR(m.outline[16][0], c.o16x, 1e-3) << "shape " << c.shape;
        EXPECT_NEAR(m.outline[8][1], c.o8y, 1e-3) << "shape " << c.shape;
    }
    // The swept wing: point 2 is the left wing tip, 1.2 times its table value.
    m.shape = 1;
    m.scale = 1.0f;
    m.rebuildModel();
    EXPECT_NEAR(m.outline[2][0], 8.4f, 1e-4);
    EXPECT_NEAR(m.outline[2][1], 72.0f, 1e-4);
    EXPECT_NEAR(m.outline[32][0], 24.0f, 1e-4);
}

// The real frame: at the start of a run the player sits 550 units below the
// view centre, 0.3 pixels per world unit in the near view.
TEST_F(MachineDrawTest, PlayerSilhouetteInTheRealFrame) {
    Game& game = *theGame;
    game.update(); // set-up
    ASSERT_EQ(game.state, Title);
    game.keys = KEY_SPACE;
    game.update();
    ASSERT_EQ(game.state, Playing);
    game.keys = 0;
    game.drawFrame();
    glFinish();
    const int cx = 320;
    const int cy = 240 - static_cast<int>(550 * 0.3f); // 75
    auto isLine = [&](int x, int y) {
        Rgba p = pixel(x, y);
        return near(p.r, 230) && near(p.g, 240) && near(p.b, 255);
    };
    // The outline ring (radius 40 -> 12 pixels) shows its line colour on all sides.
    struct Probe {
        int dx, dy;
    } probes[] = {{-12, 0}, {12, 0}, {0, 12}, {0, -12}};
    for (const Probe& p : probes) {
        bool found = false;
        for (int y = cy + p.dy - 2; y <= cy + p.dy + 2 && !found; ++y) {
            for (int x = cx + p.dx - 2; x <= cx + p.dx + 2 && !found; ++x) {
                found = isLine(x, y);
            }
        }
        EXPECT_TRUE(found) << "ring at " << p.dx << "," << p.dy;
    }
    // Nothing of it far from that spot: the ring does not show 20 pixels out.
    for (const Probe& p : probes) {
        EXPECT_FALSE(isLine(cx + p.dx * 2, cy + p.dy * 2)) << p.dx << "," << p.dy;
    }
}
