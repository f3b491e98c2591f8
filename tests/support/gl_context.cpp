/*
 * Gives rendering tests the shared headless context and puts the GL state back to a known start
 * before each one, since state set by an earlier test would otherwise persist. Tests then choose a
 * projection, draw, and read pixels back through the context.
 */
#include "support/gl_context.h"

#include <GL/gl.h>

HeadlessGl* testGlContext(std::string* why) {
    return sharedHeadlessGl(why);
}

void GlTest::SetUp() {
    std::string why;
    gl = testGlContext(&why);
    // The skip returns from this function only, so a derived SetUp must check IsSkipped() before
    // it makes GL calls.
    if (gl == nullptr) GTEST_SKIP() << why;
    // The state every frame of the game starts from: full-window viewport,
    // opaque black clear colour, additive blending, identity matrices.
    glViewport(0, 0, gl->width(), gl->height());
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT);
}

void GlTest::useOverlayProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnableClientState(GL_VERTEX_ARRAY);
}

void GlTest::usePixelProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-320.0, 320.0, -240.0, 240.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnableClientState(GL_VERTEX_ARRAY);
}

GlTest::Rgba GlTest::pixel(int x, int y) {
    uint8_t p[4] = {0, 0, 0, 0};
    gl->readPixel(x, y, p);
    return Rgba{p[0], p[1], p[2], p[3]};
}

GlTest::Rgba GlTest::pixelAt(float ndcX, float ndcY) {
    // On a 640-pixel width, 0 maps to column 320 and 1 maps to 640, one past the end, which the
    // clamp turns into 639.
    int x = static_cast<int>((ndcX + 1.0f) * 0.5f * static_cast<float>(gl->width()));
    int y = static_cast<int>((ndcY + 1.0f) * 0.5f * static_cast<float>(gl->height()));
    if (x >= gl->width()) x = gl->width() - 1;
    if (y >= gl->height()) y = gl->height() - 1;
    return pixel(x, y);
}
