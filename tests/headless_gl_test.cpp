/*
 * Draws a red quad over a blue clear with fixed-function calls and checks the colours through both
 * single-pixel and whole-frame reads, then checks that a test which draws nothing reads black.
 */
#include <GL/gl.h>

#include <cstring>
#include <vector>

#include "support/gl_context.h"

using HeadlessGlTest = GlTest;

TEST_F(HeadlessGlTest, GivesACompatibilityContextWhosePixelsReadBack) {
    ASSERT_EQ(gl->width(), 640);
    ASSERT_EQ(gl->height(), 480);
    // Fixed-function drawing must work: immediate-mode matrices and client
    // arrays are what the game uses.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);

    glDisable(GL_BLEND);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // With both matrices at identity, vertex coordinates are clip coordinates, so the quad from 0
    // to 1 covers x 320 to 639 and y 240 to 479.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float quad[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}; // upper right quarter
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, quad);
    glColor4f(1, 0, 0, 1);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    auto up = pixel(480, 360);
    EXPECT_EQ(up.r, 255);
    EXPECT_EQ(up.b, 0);
    auto down = pixel(160, 120);
    EXPECT_EQ(down.r, 0);
    EXPECT_EQ(down.b, 255);

    std::vector<uint8_t> all(640 * 480 * 4);
    gl->readAll(all.data());
    EXPECT_EQ(all[0], 0); // lower left: blue
    EXPECT_EQ(all[2], 255);
    // Rows run bottom to top at four bytes a pixel, so this index, 1228796, is the last pixel's
    // red byte.
    EXPECT_EQ(all[(479 * 640 + 639) * 4 + 0], 255); // upper right: red
    glEnable(GL_BLEND);
}

TEST_F(HeadlessGlTest, EveryTestStartsFromABlackDrawable) {
    // This pixel lies inside the other test's quad, so red left over from it would show here.
    auto p = pixel(320, 240);
    EXPECT_EQ(p.r + p.g + p.b, 0);
    auto q = pixelAt(0.99f, 0.99f);
    EXPECT_EQ(q.r + q.g + q.b, 0);
}
