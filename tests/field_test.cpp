/*
 * Checks a ground map of 100 by 300 coloured cells from its generation to its pixels on screen.
 * Building a Field sets the shared generator to a fixed state, walks a coastline and colours the
 * cells, so equal maps can be demanded from separate builds. updateWindow() then copies the cells
 * around the camera into a 13 by 13 window of positions and float colours, and draw() works from
 * that window. A change to mapColours therefore shows up after the next updateWindow(), not
 * before. Drawing also depends on the player's position, because cell outlines fade with distance
 * from it.
 */
#include "world/field.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/game.h"
#include "machines/player.h"
#include "support/gl_context.h"
#include "support/test_game.h"

namespace {

// Holds the four generator words by value, so a snapshot stays put while sharedRandom moves on.
// The defaulted comparison lets two snapshots be matched in one expectation.
struct RandomState {
    uint32_t x, y, z, w;
    bool operator==(const RandomState&) const = default;
};
RandomState randomState() {
    return {sharedRandom.x, sharedRandom.y, sharedRandom.z, sharedRandom.w};
}

// Cells lie row by row, four bytes apiece. Row 159, column 44 is cell 15944 and starts at byte
// 63776. The caller must keep both numbers inside the map, as nothing is checked here.
const uint8_t* cellColour(const Field& f, int row, int column) {
    return f.mapColours + (row * f.mapColumns + column) * 4;
}

} // namespace

TEST(Field, KeepsTheFirstCoastlineWalkThatMeetsAllFourBends) {
    Field field;
    // Pins the search to one result. A different draw order or acceptance rule would normally stop
    // at another attempt and so give another coast.
    EXPECT_EQ(field.coastAttempt, 2693);
    EXPECT_EQ(field.coastline[0], 50.0f);
    const float* begin = field.coastline;
    const float* end = field.coastline + field.mapRows;
    const float lowest = *std::min_element(begin, end);
    const float highest = *std::max_element(begin, end);
    // Each pair of bounds is a hundredth of a column wide, so the extremes are fixed closely
    // without asking for exact floats.
    EXPECT_GE(lowest, 45.68f);
    EXPECT_LT(lowest, 45.69f);
    EXPECT_GT(highest, 55.33f);
    EXPECT_LE(highest, 55.34f);
    // The bends the search asks for, around y ~ 0, 12000, 22500 and 33000.
    EXPECT_LT(std::abs(field.coastline[150] - 50.0f), 1.0f);
    // Row r has its centre at y = 300 * (r - 149.5), which puts row 190 at 12150 and row 260 at
    // 33150.
    EXPECT_LT(std::abs(field.coastline[190] - 46.0f), 1.0f);
    EXPECT_LT(std::abs(field.coastline[260] - 56.0f), 3.0f);
}

TEST(Field, ColoursOneDrawPerCellAndLeavesTheGeneratorAfterThem) {
    sharedRandom.next(); // whatever came before must not matter
    Field field;
    XorShift128 expected;
    // These words are the state from which the colouring must start. One draw for each of the
    // 30000 cells has to lead from here to the state the constructor leaves behind, so an extra or
    // missing draw in the colouring shows up.
    expected.x = 0x0EB79A2Bu;
    expected.y = 0x35CD1489u;
    expected.z = 0xAEF76440u;
    expected.w = 0xE70A136Eu;
    for (int i = 0; i < 100 * 300; ++i)
        expected.next();
    EXPECT_EQ(randomState(), (RandomState{expected.x, expected.y, expected.z, expected.w}));

    // Land on the low-x side, sand on the coast, sea beyond with shallows.
    int land = 0, sand = 0, sea = 0;
    for (int r = 0; r < field.mapRows; ++r) {
        for (int c = 0; c < field.mapColumns; ++c) {
            const uint8_t* p = cellColour(field, r, c);
            // Asserted rather than expected, so a wrong alpha ends the test at the first cell
            // instead of reporting thousands.
            ASSERT_EQ(p[3], 75);
            // Signed distance from the coast in columns, negative towards the land and positive
            // towards the sea.
            const float d = static_cast<float>(c) - field.coastline[r];
            // The sand band is 0.8 columns wide, so a row can lack sand. With the coast at 50.5,
            // columns 50 and 51 are both 0.5 away; the cast below then gives 50, and column 50
            // already counts as sea.
            if (std::abs(d) < 0.4f) {
                ++sand;
                EXPECT_TRUE(p[0] >= 150 && p[0] <= 162 && p[1] >= 125 && p[2] >= 100)
                    << r << "," << c;
            } else if (c < static_cast<int>(field.coastline[r] + 0.4f)) {
                ++land;
                EXPECT_TRUE(p[0] >= 25 && p[0] <= 45 && p[1] >= 100 && p[1] <= 110 && p[2] <= 65)
                    << r << "," << c;
            } else {
                ++sea;
                EXPECT_GE(p[2], 180) << r << "," << c;
                // Shallows lose red with distance: at d = 2 the bound is 25 + 36 - 1 = 60. Beyond
                // five columns the blue must stay within 180 to 184.
                if (d > 5.0f)
                    EXPECT_LE(p[2], 184) << r << "," << c; // open sea
                else
                    EXPECT_GT(p[0], 25 + 12 * (5 - d) - 1) << r << "," << c; // shallows
            }
        }
    }
    EXPECT_GT(sand, 0);
    // The coast stays between columns 45.68 and 55.34, so even the narrowest row has more than 40
    // columns on either side.
    EXPECT_GT(land, 300 * 40);
    EXPECT_GT(sea, 300 * 40);

    // The quad is a closed loop around the cell centre.
    ASSERT_EQ(field.vertexCount, 4);
    // Four corners need five indices because the outline is a line strip, which closes only by
    // returning to vertex 0. In the triangle fan the repeated corner adds just an empty triangle.
    ASSERT_EQ(field.indexCount, 5);
    const float quad[12] = {150, -150, 0, -150, -150, 0, -150, 150, 0, 150, 150, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(field.vertices[i], quad[i]);
    const uint16_t loop[5] = {0, 1, 2, 3, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(field.indices[i], loop[i]);
}

TEST(Field, TwoGamesInARowGiveTheSameMapAndGeneratorState) {
    TestGame run;
    run.game->newGame();
    const Field* first = run.game->field;
    // Copies are taken because the second newGame() may replace or overwrite these arrays. The
    // size is 100 * 300 * 4 bytes.
    std::vector<uint8_t> map(first->mapColours, first->mapColours + 120000);
    std::vector<float> coast(first->coastline, first->coastline + 300);
    const RandomState after = randomState();
    for (int i = 0; i < 1234; ++i)
        rand16(); // a run's worth of draws

    // Spoils the red byte of one cell, so a map carried over instead of rebuilt would be noticed.
    // Column 44 is always land on this coast, where red is at most 45, so 100 is sure to differ.
    run.game->field->mapColours[run.game->field->cellIndexAt(-1650, 2850) * 4] = 100;
    run.game->newGame();
    const Field* second = run.game->field;
    EXPECT_EQ(randomState(), after);
    EXPECT_EQ(0, std::memcmp(map.data(), second->mapColours, map.size()));
    EXPECT_EQ(0, std::memcmp(coast.data(), second->coastline, coast.size() * sizeof(float)));
}

TEST(Field, WindowFollowsTheCameraOnCellCentres) {
    Field field;
    // The camera is in row 141, column 50, since -2500 / 300 + 150 is 141.67 and the fraction is
    // dropped. The third argument, 123, must leave no trace in the slots' z.
    field.updateWindow(0.0f, -2500.0f, 123.0f);
    for (int i = 0; i < 13; ++i) {
        for (int j = 0; j < 13; ++j) {
            const int row = 147 - i; // window row 0 is 6 rows ahead
            const int column = 44 + j;
            const int s = i * 13 + j;
            const float* at = field.windowPositions + s * 3;
            // Slots sit on cell centres, not at camera offsets: row 141, column 50 gives (150,
            // -2550) although the camera is at (0, -2500).
            EXPECT_EQ(at[0], 300.0f * (static_cast<float>(column) - 49.5f)) << s;
            EXPECT_EQ(at[1], 300.0f * (static_cast<float>(row) - 149.5f)) << s;
            EXPECT_EQ(at[2], 0.0f);
            // A slot's centre lies in the very cell it shows.
            EXPECT_EQ(field.cellIndexAt(at[0], at[1]), row * 100 + column) << s;
            const uint8_t* p = cellColour(field, row, column);
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(field.windowColours[s * 4 + k], static_cast<float>(p[k]) / 255.0f);
        }
    }
    // The centre slot holds the cell under the camera.
    EXPECT_EQ(field.cellIndexAt(0.0f, -2500.0f), 141 * 100 + 50);
}

TEST(Field, WindowKeepsSlotsBeyondTheMapEdge) {
    Field field;
    // Skipped slots must keep their old positions, so these are saved before the window moves.
    std::vector<float> before(field.windowPositions, field.windowPositions + 169 * 3);
    field.updateWindow(-14900.0f, 44900.0f, 0.0f); // corner cell (299, 0)
    for (int i = 0; i < 13; ++i) {
        for (int j = 0; j < 13; ++j) {
            const int s = i * 13 + j;
            // Rows past 299 and columns before 0 are skipped; slot column 5 sits less
            // than a cell below the edge and truncates to column 0 as well.
            const bool outside = i < 6 || j < 5;
            const float* at = field.windowPositions + s * 3;
            if (outside) {
                EXPECT_EQ(at[0], before[s * 3]) << s;
                EXPECT_EQ(at[1], before[s * 3 + 1]) << s;
            } else {
                // Slot columns 5 and 6 both show map column 0 here, so they share the centre x =
                // -14850.
                EXPECT_EQ(at[0], 300.0f * (static_cast<float>(std::max(j - 6, 0)) - 49.5f)) << s;
                EXPECT_EQ(at[1], 300.0f * (static_cast<float>(299 - (i - 6)) - 149.5f)) << s;
            }
        }
    }
}

TEST(Field, CellIndexAtTheMapEdges) {
    Field field;
    // The expected values follow x / 300 + 50 and y / 300 + 150, cut towards zero. For (-1650,
    // 2850) that is 44.5 and 159.5, hence cell 15944. The upper edges are outside: x = 15000 gives
    // column 100 and so -1.
    struct Case {
        float x, y;
        int index;
    } cases[] = {
        {-15000.0f, -45000.0f, 0},
        {14999.0f, 44999.0f, 299 * 100 + 99},
        {14999.0f, -45000.0f, 99},
        {-15000.0f, 44999.0f, 299 * 100},
        {15000.0f, 0.0f, -1},
        {0.0f, 45000.0f, -1},
        {-15300.0f, 0.0f, -1},
        {0.0f, -45300.0f, -1},
        {-15299.0f, 0.0f, 150 * 100 + 0}, // less than a cell below the edge truncates to 0
        {0.0f, -45299.0f, 50},
        {0.0f, 0.0f, 150 * 100 + 50},
        {-1650.0f, 2850.0f, 159 * 100 + 44}, // a ground object's spot
    };
    for (const Case& c : cases)
        EXPECT_EQ(field.cellIndexAt(c.x, c.y), c.index) << c.x << "," << c.y;
}

TEST(Field, GreyCellUnderAGroundObjectShowsAtItsPosition) {
    Field field;
    const int cell = field.cellIndexAt(-1650.0f, 2850.0f);
    ASSERT_EQ(cell, 159 * 100 + 44);
    const uint8_t grey[4] = {100, 100, 100, 255};
    // Must come before updateWindow(), which takes the colours from the map.
    std::memcpy(field.mapColours + cell * 4, grey, 4);
    field.updateWindow(-1650.0f, 2850.0f, 0.0f);
    const int centre = 6 * 13 + 6;
    // The spot is itself a cell centre, 300 * (44 - 49.5) and 300 * (159 - 149.5), so exact
    // equality is right.
    EXPECT_EQ(field.windowPositions[centre * 3 + 0], -1650.0f);
    EXPECT_EQ(field.windowPositions[centre * 3 + 1], 2850.0f);
    EXPECT_EQ(field.windowColours[centre * 4 + 0], 100.0f / 255.0f);
    EXPECT_EQ(field.windowColours[centre * 4 + 3], 1.0f);
}

// Drawn through a plain view: 1 world unit = 0.25 pixel, centred on (cx, cy).
class FieldDrawTest : public GlTest {
  protected:
    // Leaves the modelview matrix selected, so the per-cell translations in the drawing act on it
    // and not on the projection.
    void view(float cx, float cy) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glScalef(1.0f / 1280.0f, 1.0f / 960.0f, 1.0f);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(-cx, -cy, 0.0f);
        glEnableClientState(GL_VERTEX_ARRAY);
    }
    // Brightest blue along a short vertical run of pixels across a cell edge.
    int edgeBlue(int x, int y) {
        // A line on a cell edge may land a pixel to either side, so five rows are searched instead
        // of trusting one.
        int best = 0;
        for (int k = -2; k <= 2; ++k)
            best = std::max(best, pixel(x, y + k).b);
        return best;
    }
};

TEST_F(FieldDrawTest, DimFillsAndOutlinesThatFadeWithDistance) {
    TestGame run;
    Field& field = *run.game->field;
    Player& player = *run.game->player;
    // Open sea around x = 4650 (column 65), ten columns off the coast.
    field.updateWindow(4650.0f, -150.0f, 0.0f);
    // Slot rows run from high y to low, so the neighbour above is one slot row earlier.
    const float* self = field.windowColours + (6 * 13 + 6) * 4;  // centre (4650, -150)
    const float* above = field.windowColours + (5 * 13 + 6) * 4; // centre (4650, 150)
    ASSERT_GT(self[2], 0.7f);

    // Outline blue added along the shared edge y = 0 by both cells, each
    // fading out at 1024 units from the player.
    auto outline = [&](float playerY) {
        // With the player at y = -150 the near cell gets 0.8 and its neighbour 0.8 - 300 / 1280 =
        // 0.57. At y = 2000 both are clamped to 0, and the edge must show no outline.
        const float aSelf = std::max(0.0f, 0.8f - std::abs(playerY + 150.0f) / 1280.0f);
        const float aAbove = std::max(0.0f, 0.8f - std::abs(playerY - 150.0f) / 1280.0f);
        return 255.0f * (self[2] * aSelf * self[3] + above[2] * aAbove * above[3]);
    };
    for (float playerY : {-150.0f, 450.0f, 2000.0f}) {
        glClear(GL_COLOR_BUFFER_BIT);
        // Differs from the mode expected afterwards, so the blend checks below prove that draw()
        // sets it.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        player.position[0] = 4650.0f;
        player.position[1] = playerY;
        view(4650.0f, -150.0f);
        field.draw();
        GLint blend[2];
        glGetIntegerv(GL_BLEND_SRC, &blend[0]);
        glGetIntegerv(GL_BLEND_DST, &blend[1]);
        EXPECT_EQ(blend[0], GL_SRC_ALPHA);
        EXPECT_EQ(blend[1], GL_ONE_MINUS_SRC_ALPHA);

        // The cell spans x 4500..4800, y -300..0: pixels 282..357, 202..277.
        const Rgba inside = pixel(320, 240);
        // The pixel is at the cell's centre, clear of the outlines, so it shows the dimmed fill
        // alone. A blue of 180 comes out as 72.
        EXPECT_NEAR(inside.r, self[0] * 0.5f * 255.0f, 2.0);
        EXPECT_NEAR(inside.g, self[1] * 0.4f * 255.0f, 2.0);
        EXPECT_NEAR(inside.b, self[2] * 0.4f * 255.0f, 2.0);
        EXPECT_NEAR(edgeBlue(320, 277) - inside.b, outline(playerY), 6.0) << playerY;
    }
}

// Cells wholly outside the view are left out of the drawing. Against every
// cell drawn in order, as the field did before, no pixel and not the current
// colour may differ, whatever the turn, zoom and shake of the view.
TEST_F(FieldDrawTest, LeavingOutCellsBeyondTheViewChangesNoPixel) {
    TestGame run;
    Field& field = *run.game->field;
    Player& player = *run.game->player;
    struct View {
        float x, y, heading, zoom, shakeX, shakeY;
    } views[] = {
        {0.0f, 0.0f, 0.0f, 0.6f, 0.0f, 0.0f},
        {-1000.0f, 2500.0f, 33.3f, 0.6f, 4.0f, -3.0f},
        {4650.0f, -150.0f, 90.0f, 0.4f, 0.0f, 0.0f},
        {149.9f, 150.1f, 135.0f, 0.4f, -6.0f, 2.0f},
        {14900.0f, 44900.0f, 271.0f, 0.6f, 0.0f, 0.0f},
        {-14950.0f, -44950.0f, 45.0f, 0.4f, 0.0f, 0.0f},
    };
    const int w = gl->width(), h = gl->height();
    std::vector<uint8_t> culled(static_cast<size_t>(w) * h * 4), every(culled.size());
    for (const View& v : views) {
        // Runs before both drawings, so they start from the same cleared buffer and the same
        // matrices.
        auto setUp = [&] {
            glClear(GL_COLOR_BUFFER_BIT);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            // At zoom 0.4 the view reaches 640 / 0.4 = 1600 units sideways and 1200 upwards, so
            // the 3900-unit window never fits inside it whole.
            glScalef(v.zoom * 0.0015625f, v.zoom * 0.0020833334f, 1.0f);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glEnableClientState(GL_VERTEX_ARRAY);
            // The later call acts on vertices first: the world is moved to the camera, then turned
            // about it.
            glRotatef(-v.heading, 0.0f, 0.0f, 1.0f);
            glTranslatef(v.shakeX - v.x, v.shakeY - v.y, 0.0f);
        };
        player.position[0] = v.x;
        player.position[1] = v.y + 300.0f;
        field.updateWindow(v.x, v.y, 0.0f);

        setUp();
        field.draw();
        gl->readAll(culled.data());
        float culledColour[4];
        glGetFloatv(GL_CURRENT_COLOR, culledColour);

        setUp();
        glVertexPointer(3, GL_FLOAT, 0, field.vertices);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        // Slots are drawn in storage order because the last one decides which colour stays
        // current.
        for (int s = 0; s < field.windowColumns * field.windowRows; ++s) {
            const float* at = field.windowPositions + s * 3;
            const float* c = field.windowColours + s * 4;
            const float a =
                0.8f - planarDistance(at, player.position[0], player.position[1]) / 1280.0f;
            glPushMatrix();
            glTranslatef(at[0], at[1], at[2]);
            glColor4f(c[0] * 0.5f, c[1] * 0.4f, c[2] * 0.4f, 1.0f);
            glDrawElements(GL_TRIANGLE_FAN, field.indexCount, GL_UNSIGNED_SHORT, field.indices);
            // Without an outline the fill colour stays current. draw() must end with the same
            // colour even when the last slot lies beyond the view.
            if (a > 0.0f) {
                glColor4f(c[0], c[1], c[2], a * c[3]);
                glDrawElements(GL_LINE_STRIP, field.indexCount, GL_UNSIGNED_SHORT, field.indices);
            }
            glPopMatrix();
        }
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl->readAll(every.data());
        float everyColour[4];
        glGetFloatv(GL_CURRENT_COLOR, everyColour);

        EXPECT_EQ(std::memcmp(culled.data(), every.data(), culled.size()), 0)
            << "view at " << v.x << ", " << v.y << " turned " << v.heading;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(culledColour[k], everyColour[k]) << k;
        // Two blank images would also compare equal, so something must have been drawn.
        EXPECT_TRUE(std::any_of(every.begin(), every.end(), [](uint8_t b) { return b != 0; }));
    }
}
