// A headless 640 x 480 OpenGL context for rendering tests: made current once
// per process and shared by every test that derives from GlTest.
#pragma once

#include <cstdint>

#include <gtest/gtest.h>

#include "platform/gl/headless_gl.h"

// The shared context, current on this thread, or nullptr with the reason in
// `why` when EGL cannot be had on this machine.
HeadlessGl* testGlContext(std::string* why = nullptr);

// Fixture: skips the test (with the reason) only when no context exists.
// Each test starts from a cleared black drawable in the game's start-up GL
// state: full-window viewport, blending on with (source alpha, one).
class GlTest : public ::testing::Test {
  protected:
    void SetUp() override;
    HeadlessGl* gl = nullptr;

    // Identity projection and model-view, so overlay coordinates run -1..1
    // across both axes; vertex arrays on.
    void useOverlayProjection();
    // One world unit per pixel with the origin at the centre of the 640 x 480
    // drawable; identity model-view, vertex arrays on.
    void usePixelProjection();

    struct Rgba {
        int r, g, b, a;
    };
    // Pixel at window coordinates (origin lower left, as glViewport).
    Rgba pixel(int x, int y);
    // Pixel under an overlay coordinate (-1..1 across both axes).
    Rgba pixelAt(float ndcX, float ndcY);
};
