/*
 * Checks dot-matrix text in stages, from glyph bitmaps through point lists to lit pixels in a
 * window. The font tests hold lookupGlyph to a table of counts and to rows written out by hand.
 * The DotText tests then use lookupGlyph to work out the points that build should give, so they
 * check placement and order and leave the glyph shapes to the font tests. Number layout is tested
 * as plain arithmetic without drawing. The DotTextGl tests need a GL context: their fixture sets
 * the projection and state, and each test draws, swaps and reads pixels back.
 */
#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/camera.h"
#include "support/gl_context.h"
#include "support/test_game.h"
#include "text/dot_text.h"
#include "text/glyph_font.h"

namespace {

struct LitCount {
    char character;
    int lit;
};

// The lit-pixel count of every glyph in the font.
const LitCount kLitCounts[] = {
    {'-', 24},  {'0', 94},  {'1', 48},  {'2', 107}, {'3', 97},  {'4', 104}, {'5', 123}, {'6', 130},
    {'7', 74},  {'8', 132}, {'9', 129}, {'A', 100}, {'B', 127}, {'C', 88},  {'D', 100}, {'E', 110},
    {'F', 82},  {'G', 104}, {'H', 88},  {'I', 32},  {'J', 62},  {'K', 91},  {'L', 60},  {'M', 100},
    {'N', 100}, {'O', 94},  {'P', 93},  {'Q', 112}, {'R', 110}, {'S', 105}, {'T', 60},  {'U', 78},
    {'V', 74},  {'W', 100}, {'X', 88},  {'Y', 60},  {'Z', 100},
};

// The bitmap is row-major with one byte per pixel, so row 2, column 3 is byte 2 * kGlyphSize + 3.
std::string rowString(const unsigned char* bitmap, int row) {
    std::string s;
    for (int c = 0; c < kGlyphSize; ++c)
        s += bitmap[kGlyphSize * row + c] ? '1' : '0';
    return s;
}

// The buffer starts uninitialised, so this relies on lookupGlyph writing every byte, blanks
// included. The lit-count test pins that by filling its buffer with 7 first.
std::vector<std::string> rowsOf(char character) {
    unsigned char bitmap[kGlyphBytes];
    lookupGlyph(static_cast<unsigned char>(character), bitmap);
    std::vector<std::string> rows;
    for (int r = 0; r < kGlyphSize; ++r)
        rows.push_back(rowString(bitmap, r));
    return rows;
}

} // namespace

TEST(GlyphFont, EveryGlyphHasItsLitCountAndOnlyZeroOrOneBytes) {
    for (const LitCount& entry : kLitCounts) {
        unsigned char bitmap[kGlyphBytes];
        std::memset(bitmap, 7, sizeof bitmap); // every byte must be overwritten
        const int lit = lookupGlyph(static_cast<unsigned char>(entry.character), bitmap);
        EXPECT_EQ(lit, entry.lit) << entry.character;
        // Counted from the bitmap itself, so that the returned count and the pixels cannot drift
        // apart. The sum is a count only because each byte has just been checked to be 0 or 1.
        int ones = 0;
        for (unsigned char b : bitmap) {
            ASSERT_TRUE(b == 0 || b == 1) << entry.character;
            ones += b;
        }
        EXPECT_EQ(ones, lit) << entry.character;
    }
}

TEST(GlyphFont, EveryByteOutsideTheSetIsBlank) {
    std::string set = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop. Byte 0 is tested too: std::string::find does not see the terminator as part of the
    // set.
    for (int byte = 0; byte < 256; ++byte) {
        if (set.find(static_cast<char>(byte)) != std::string::npos) continue;
        unsigned char bitmap[kGlyphBytes];
        // Filled with ones so that a byte the lookup leaves untouched shows up as lit.
        std::memset(bitmap, 1, sizeof bitmap);
        EXPECT_EQ(lookupGlyph(static_cast<unsigned char>(byte), bitmap), 0) << byte;
        for (unsigned char b : bitmap)
            ASSERT_EQ(b, 0) << byte;
    }
}

TEST(GlyphFont, LetterOSharesTheZeroGlyph) {
    EXPECT_EQ(rowsOf('O'), rowsOf('0'));
    EXPECT_NE(rowsOf('Q'), rowsOf('0'));
}

// Row strings written out independently of the word table: they pin the bit
// order (0x8000 is column 0, row 0 on top) and the asymmetric zero.
TEST(GlyphFont, RowsReadLeftToRightTopToBottom) {
    // The asymmetry is in rows 5 and 10, which end in 111 and 011, and in rows 2 and 13, with 8
    // and 7 lit pixels. The rows add up to the 94 in the table, so tidying one breaks both tests.
    const std::vector<std::string> zero = {
        "0000011111100000", "0001111111111000", "0011110000111100", "0111000000001110",
        "0110000000000110", "1110000000000111", "1100000000000011", "1100000000000011",
        "1100000000000011", "1100000000000011", "1110000000000011", "0110000000000110",
        "0111000000001110", "0011110000011100", "0001111111111000", "0000011111100000"};
    EXPECT_EQ(rowsOf('0'), zero);

    std::vector<std::string> a = {"0000001111000000", "0000011111100000", "0000111001110000",
                                  "0001110000111000", "0011100000011100", "0111000000001110",
                                  "1110000000000111", "1100000000000011", "1100000000000011",
                                  "1111111111111111", "1111111111111111"};
    // Eleven rows are listed with 80 lit pixels; the resize adds five rows of legs, 4 pixels each,
    // giving the table's 100.
    a.resize(16, "1100000000000011");
    EXPECT_EQ(rowsOf('A'), a);

    std::vector<std::string> hyphen(16, "0000000000000000");
    hyphen[7] = hyphen[8] = "0011111111111100";
    EXPECT_EQ(rowsOf('-'), hyphen);

    EXPECT_EQ(rowsOf('1'), std::vector<std::string>(16, "0000000111000000"));
    EXPECT_EQ(rowsOf('I'), std::vector<std::string>(16, "0000000110000000"));
}

namespace {

struct Point {
    float x, y, z;
};

// The points array is flat, x, y, z for each point, and pointCount counts points rather than
// floats.
std::vector<Point> pointsOf(const DotText& text) {
    std::vector<Point> out;
    for (int i = 0; i < text.pointCount; ++i)
        out.push_back({text.points[3 * i], text.points[3 * i + 1], text.points[3 * i + 2]});
    return out;
}

// The points a glyph contributes when its cell is centred at cellX.
std::vector<Point> expectedGlyphPoints(char character, float cellX) {
    unsigned char bitmap[kGlyphBytes];
    lookupGlyph(static_cast<unsigned char>(character), bitmap);
    std::vector<Point> out;
    // Walks the top row first and each row left to right. Points are compared index by index, so
    // this order is part of what the tests require of build.
    for (int i = 0; i < kGlyphBytes; ++i) {
        if (!bitmap[i]) continue;
        const int r = i / 16, c = i % 16;
        // Column 0 maps to -1 and column 15 to +1 around cellX. Rows are flipped because y grows
        // upwards: row 0 gives 7.5 / 7.5 * 4/3 = 4/3 and row 15 gives -4/3.
        out.push_back({cellX + (c - 7.5f) / 7.5f, ((15 - r) - 7.5f) / 7.5f * (4.0f / 3.0f), 0.0f});
    }
    return out;
}

// The size check must come first, since the loop indexes both lists by the length of one. A failed
// ASSERT here leaves only this helper; the calling test carries on.
void expectSamePoints(const std::vector<Point>& got, const std::vector<Point>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-5f) << "point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-5f) << "point " << i;
        EXPECT_EQ(got[i].z, 0.0f) << "point " << i;
    }
}

} // namespace

TEST(DotText, TwoCharactersAreCentredAtPlusMinusOnePointOne) {
    DotText text;
    // Cells step by 2 + 4 * 0.05 = 2.2, which puts two centres at -1.1 and +1.1. The 227 points
    // are 100 for A plus 127 for B.
    text.build("AB", 2, 0.05f);
    std::vector<Point> want = expectedGlyphPoints('A', -1.1f);
    const std::vector<Point> b = expectedGlyphPoints('B', 1.1f);
    want.insert(want.end(), b.begin(), b.end());
    EXPECT_EQ(text.pointCount, 227);
    expectSamePoints(pointsOf(text), want);
}

TEST(DotText, OneCharacterIsCentredWhateverTheSpacing) {
    for (float spacing : {0.0f, 0.1f, 0.5f}) {
        DotText text;
        text.build("W", 1, spacing);
        expectSamePoints(pointsOf(text), expectedGlyphPoints('W', 0.0f));
        // W is lit in its outer columns and rows: the pixels span exactly
        // [-1, 1] across and [-4/3, 4/3] down.
        float minX = 9, maxX = -9, minY = 9, maxY = -9;
        for (const Point& p : pointsOf(text)) {
            minX = std::fmin(minX, p.x), maxX = std::fmax(maxX, p.x);
            minY = std::fmin(minY, p.y), maxY = std::fmax(maxY, p.y);
        }
        EXPECT_FLOAT_EQ(minX, -1.0f);
        EXPECT_FLOAT_EQ(maxX, 1.0f);
        EXPECT_FLOAT_EQ(maxY, 1.3333334f);
        EXPECT_FLOAT_EQ(minY, -1.3333334f);
    }
}

TEST(DotText, OddLengthTextIsCentredAndCellsStepByTwoPlusFourSpacing) {
    DotText text;
    text.build("1-1", 3, 0.25f); // cells at -3, 0 and +3
    std::vector<Point> want = expectedGlyphPoints('1', -3.0f);
    for (const Point& p : expectedGlyphPoints('-', 0.0f))
        want.push_back(p);
    for (const Point& p : expectedGlyphPoints('1', 3.0f))
        want.push_back(p);
    expectSamePoints(pointsOf(text), want);
}

TEST(DotText, BlankTextsHaveNoPointsAndRebuildReplacesTheList) {
    DotText text;
    // Lower case, full stop, space and slash are all outside the font's set, so they add no
    // points.
    text.build("ab. /", 5, 0.05f);
    EXPECT_EQ(text.pointCount, 0);

    text.build("KESTRO-BLAST", 12, 0.05f);
    EXPECT_EQ(text.pointCount, 91 + 110 + 105 + 60 + 110 + 94 + 24 + 127 + 60 + 100 + 105 + 60);
    // Rebuilt on the same object, which held 1046 points: a build that appended would not come out
    // at 32.
    text.build("I", 1, 0.05f);
    EXPECT_EQ(text.pointCount, 32);
    expectSamePoints(pointsOf(text), expectedGlyphPoints('I', 0.0f));
}

TEST(DotText, LengthLimitsTheCharactersRead) {
    // There is no terminator, so build has to stop at the given length. Two E's give 2 * 110 =
    // 220; reading the third would give 330.
    const char unterminated[3] = {'E', 'E', 'E'};
    DotText text;
    text.build(unterminated, 2, 0.0f);
    EXPECT_EQ(text.pointCount, 220);
}

TEST(DrawNumber, DigitsAreLaidOutRightToLeftAroundX) {
    struct Case {
        int value;
        std::vector<int> digits;  // least significant first
        std::vector<float> steps; // offsets from x in units of scale * (1 + spacing)
    };
    // Digit i of n sits at n - 1 - 2 * i steps, so neighbours are two steps apart and the number
    // stays centred on x. For 45 that is +1 for the 5 and -1 for the 4. Zero still has one digit,
    // while a negative value has none.
    const Case cases[] = {
        {0, {0}, {0}},
        {45, {5, 4}, {1, -1}},
        {1000, {0, 0, 0, 1}, {3, 1, -1, -3}},
        {-7, {}, {}},
    };
    const float x = 0.3f, scale = 0.05f, spacing = 0.2f;
    const float step = scale * (1 + spacing);
    for (const Case& c : cases) {
        // Ten entries are enough for any int, as 2147483647 has ten digits; the last check below
        // fills them all.
        int digits[10];
        float xs[10];
        const int n = layoutNumber(c.value, x, scale, spacing, digits, xs);
        ASSERT_EQ(n, static_cast<int>(c.digits.size())) << c.value;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(digits[i], c.digits[i]) << c.value;
            EXPECT_NEAR(xs[i], x + c.steps[i] * step, 1e-6f) << c.value;
        }
    }
    int digits[10];
    float xs[10];
    ASSERT_EQ(layoutNumber(2147483647, 0, 1, 0, digits, xs), 10);
    EXPECT_EQ(digits[9], 2);
    EXPECT_EQ(digits[0], 7);
}

class DotTextGl : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the GL calls below would still run.
        if (IsSkipped()) return;
        useOverlayProjection();
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
    }
    // Whether anything is lit in the column band [x0, x1) of the window.
    bool litBetween(int x0, int x1) {
        // Looks at the second byte of each four-byte pixel, so a test must draw with a colour
        // whose second component is above zero. Every row is scanned, so only the horizontal
        // position matters. Keep x1 within the window width, or the index runs on into the next
        // row.
        std::vector<uint8_t> all(static_cast<size_t>(gl->width() * gl->height() * 4));
        gl->readAll(all.data());
        for (int y = 0; y < gl->height(); ++y)
            for (int x = x0; x < x1; ++x)
                if (all[(static_cast<size_t>(y) * gl->width() + x) * 4 + 1] > 0) return true;
        return false;
    }
};

TEST_F(DotTextGl, Draw2DSetsPointSizeAndColourAndRestoresTheMatrix) {
    DotText zero;
    zero.build("0", 1, 0.0f);
    const float colour[4] = {0.25f, 1.0f, 0.5f, 1.0f};
    zero.draw2D(0.0f, 0.0f, 0.05f, 1.0f, colour);
    float size = 0;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_FLOAT_EQ(size, 2.5f);
    float current[4];
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_FLOAT_EQ(current[1], 1.0f);
    float matrix[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
    EXPECT_EQ(matrix[12], 0.0f);
    EXPECT_EQ(matrix[0], 1.0f);

    // The glyph spans scale * [-1, 1] across: pixels 304..336 of 640.
    gl->swap();
    EXPECT_TRUE(litBetween(300, 340));
    EXPECT_FALSE(litBetween(0, 295));
    EXPECT_FALSE(litBetween(345, 640));
}

TEST_F(DotTextGl, DrawNumberDrawsNothingBeforeTextsOrForNegativeValues) {
    TestGame testGame;
    const float colour[4] = {1, 1, 1, 1};
    drawNumber(5, 0, 0, 0.05f, 0.2f, 1.0f, colour); // no digit texts yet
    testGame.game->buildTexts();
    // Repeated after buildTexts so that the blank window is due to the sign and not to missing
    // digit texts.
    drawNumber(-45, 0, 0, 0.05f, 0.2f, 1.0f, colour);
    gl->swap();
    EXPECT_FALSE(litBetween(0, 640));

    // 45 at x = 0.5: the 4 centred at 0.5 - step, the 5 at 0.5 + step.
    drawNumber(45, 0.5f, 0.0f, 0.05f, 0.2f, 1.0f, colour);
    // The step is 0.05 * 1.2 = 0.06. The 4 is centred at 0.44, pixel 320 + 0.44 * 320 = 461, and
    // the 5 at 0.56, pixel 499, each reaching 16 pixels either way. The bands take the outer half
    // of each digit, where the other cannot reach.
    gl->swap();
    EXPECT_TRUE(litBetween(444, 460)); // 4: x 0.44 +- 0.05
    EXPECT_TRUE(litBetween(500, 516)); // 5: x 0.56 +- 0.05
    EXPECT_FALSE(litBetween(0, 420));
    EXPECT_FALSE(litBetween(520, 640));
}

TEST_F(DotTextGl, DrawInWorldTurnsWithTheViewAndSizesDotsByZoom) {
    TestGame testGame;
    // drawInWorld is given no camera, so zoom and heading must be set on the game's own before the
    // draw.
    Camera& camera = *testGame.game->camera;
    camera.zoom = 0.4f;
    camera.heading = 90.0f;
    DotText hyphen;
    hyphen.build("-", 1, 0.0f);
    const float colour[4] = {1, 1, 1, 1};
    hyphen.drawInWorld(0.0f, 0.0f, 0.1f, 20.0f, colour);
    float size = 0;
    glGetFloatv(GL_POINT_SIZE, &size);
    // Comes to 0.05 + 0.5 = 0.55, so the zoom, the text scale and the dot size passed in all
    // multiply, and the half is added afterwards.
    EXPECT_FLOAT_EQ(size, 0.4f * 0.1f * 0.0625f * 20.0f + 0.5f);

    // The hyphen's bar (x +-0.073, y +-0.009 unturned) stands upright when the
    // view is turned by 90 degrees.
    gl->swap();
    EXPECT_TRUE(litBetween(314, 326));
    EXPECT_FALSE(litBetween(0, 310));
    EXPECT_FALSE(litBetween(330, 640));
}
