/*
 * Fits the picture into the window and draws each frame either straight into it or through an
 * offscreen target. setWindowSize and setOffscreenFactor only store numbers; beginFrame creates
 * the target when first needed, picks the path and clears, and endFrame copies an offscreen
 * picture to the window. In between, viewport, pointSize and lineWidth scale by what target()
 * reports, so the same drawing code serves both paths.
 */
#include "core/display.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <string_view>

namespace {

constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;

// round(value * to / from) for value, to, from >= 0, without floating point.
int scaleRounded(int value, int to, int from) {
    // Adding half the divisor before dividing rounds to nearest, halves upwards: 5 scaled by 3/4
    // is (30 + 4) / 8 = 4. The long long constants keep the products from overflowing int.
    return static_cast<int>((2LL * value * to + from) / (2LL * from));
}

} // namespace

bool isSoftwareRenderer(const char* glRenderer) {
    if (glRenderer == nullptr) return false;
    const std::string_view name(glRenderer);
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
        if (name.find(software) != std::string_view::npos) return true;
    return false;
}

int offscreenFactorFor(int renderScale, const char* glRenderer) {
    if (renderScale >= 1 && renderScale <= 3) return renderScale;
    if (renderScale == 0) return 0;
    // Reached by -1 and by any other value outside 0..3; a null renderer string counts as hardware
    // and gives 0.
    return isSoftwareRenderer(glRenderer) ? 1 : 0;
}

PixelRect letterbox(int windowWidth, int windowHeight) {
    const int w = windowWidth > 1 ? windowWidth : 1;
    const int h = windowHeight > 1 ? windowHeight : 1;
    PixelRect r;
    // Cross-multiplied to compare w/h with 4/3 exactly: 1920 x 1080 gives 5760 > 4320, so the
    // height rules, the picture is 1440 wide and each side bar 240.
    if (3LL * w <= 4LL * h) {
        // As wide as the window; bars above and below.
        r.width = w;
        r.height = scaleRounded(w, 3, 4);
    } else {
        r.height = h;
        r.width = scaleRounded(h, 4, 3);
    }
    if (r.width < 1) r.width = 1;
    if (r.height < 1) r.height = 1;
    r.x = (w - r.width) / 2;
    r.y = (h - r.height) / 2;
    return r;
}

PixelRect mapToPicture(const PixelRect& picture, int x, int y, int width, int height) {
    // Edges are rounded, not sizes: in a 960 wide picture, columns 0 and 1 become 0..2 and 2..3,
    // widths 2 and 1 with no gap or overlap.
    const int left = scaleRounded(x, picture.width, kPictureWidth);
    const int right = scaleRounded(x + width, picture.width, kPictureWidth);
    const int bottom = scaleRounded(y, picture.height, kPictureHeight);
    const int top = scaleRounded(y + height, picture.height, kPictureHeight);
    return PixelRect{picture.x + left, picture.y + bottom, right - left, top - bottom};
}

void DisplayTransform::setWindowSize(int width, int height) {
    window.width = width > 1 ? width : 1;
    window.height = height > 1 ? height : 1;
}

void DisplayTransform::setOffscreenFactor(int n) {
    factor = n > 0 ? n : 0;
}

bool DisplayTransform::drawsOffscreen() const {
    if (factor == 0) return false;
    const PixelRect p = picture();
    // With factor 1, a 640 x 480 window is drawn directly, while 1280 x 720 holds a 960 x 720
    // picture and goes through the target.
    return p.width != factor * kPictureWidth || p.height != factor * kPictureHeight;
}

PixelRect DisplayTransform::target() const {
    if (drawsOffscreen()) return PixelRect{0, 0, factor * kPictureWidth, factor * kPictureHeight};
    return picture();
}

float DisplayTransform::scale() const {
    return static_cast<float>(target().height) / static_cast<float>(kPictureHeight);
}

void DisplayTransform::beginFrame() {
    if (drawsOffscreen()) ensureOffscreenTarget();
    // Asked again because a failed ensureOffscreenTarget sets factor to 0, which sends this frame
    // down the direct path.
    if (drawsOffscreen()) {
        // A scissor left from a direct frame would clip the clear here and the blit in endFrame.
        if (scissored) glDisable(GL_SCISSOR_TEST);
        scissored = false;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &windowFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    // Wide points and lines reach past their viewport; on the bars the
    // scissor test stops them.
    const PixelRect p = picture();
    const bool bars = p.width != window.width || p.height != window.height;
    // glClear obeys the scissor test, so last frame's must go first or the bars keep old pixels.
    if (scissored) glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    if (bars) {
        glScissor(p.x, p.y, p.width, p.height);
        glEnable(GL_SCISSOR_TEST);
    }
    scissored = bars;
}

void DisplayTransform::endFrame() {
    if (!drawsOffscreen() || framebuffer == 0) return;
    const PixelRect t = target();
    const PixelRect p = picture();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(windowFramebuffer));
    // beginFrame cleared only the offscreen target, so the window's bars are blackened here.
    if (p.width != window.width || p.height != window.height) glClear(GL_COLOR_BUFFER_BIT);
    // Scaled up, nearest at every ratio: crisp pixels (at 1440 x 1080 from
    // 640 x 480 each is 2 or 3 window pixels wide), and far cheaper than
    // filtering on a software rasteriser (docs/PERFORMANCE.md, "Display").
    // Scaled down, filtered: the larger target's detail is averaged in.
    const bool up = p.width >= t.width && p.height >= t.height;
    glBlitFramebuffer(0, 0, t.width, t.height, p.x, p.y, p.x + p.width, p.y + p.height,
                      GL_COLOR_BUFFER_BIT, up ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(windowFramebuffer));
}

void DisplayTransform::viewport(int x, int y, int width, int height) const {
    const PixelRect r = mapToPicture(target(), x, y, width, height);
    glViewport(r.x, r.y, r.width, r.height);
}

void DisplayTransform::pointSize(float pixels) const {
    glPointSize(pixels * scale());
}

void DisplayTransform::lineWidth(float pixels) const {
    glLineWidth(pixels * scale());
}

void DisplayTransform::ensureOffscreenTarget() {
    // The storage depends on the factor alone, so resizing the window keeps the target.
    if (framebuffer != 0 && targetFactor == factor) return;
    releaseOffscreenTarget();
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colourBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, colourBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, factor * kPictureWidth,
                          factor * kPictureHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // beginFrame reads this binding next to learn the window's framebuffer, so it must be restored
    // before returning.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    targetFactor = factor;
    if (!complete) {
        // No such target here: draw at the window's resolution instead.
        releaseOffscreenTarget();
        // drawsOffscreen() is now false until setOffscreenFactor asks again, so creation is not
        // retried every frame.
        factor = 0;
    }
}

void DisplayTransform::releaseOffscreenTarget() {
    if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
    if (colourBuffer != 0) glDeleteRenderbuffers(1, &colourBuffer);
    framebuffer = 0;
    colourBuffer = 0;
    targetFactor = 0;
}

DisplayTransform& display() {
    static DisplayTransform transform;
    return transform;
}

void setStartGlState() {
    // Uses the window size and factor stored so far, so a later change needs the viewport set
    // again.
    display().viewport(0, 0, 640, 480);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glClear(GL_COLOR_BUFFER_BIT);
}
