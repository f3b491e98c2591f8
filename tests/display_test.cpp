#include "core/display.h"

#include <gtest/gtest.h>

#include "settings/settings.h"

// The picture's place for windows of every shape: 4:3 exactly, wider (bars
// left and right), taller (bars above and below), odd leftovers, the
// smallest and largest sizes the game allows, and degenerate ones.
TEST(Letterbox, LargestCentredFourByThree) {
    struct Case {
        int width, height;
        PixelRect picture;
    } cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {1280, 960, {0, 0, 1280, 960}},
        {1920, 1080, {240, 0, 1440, 1080}},
        {3840, 2160, {480, 0, 2880, 2160}},
        {7680, 4320, {960, 0, 5760, 4320}},
        {320, 240, {0, 0, 320, 240}},
        {400, 300, {0, 0, 400, 300}},
        {1000, 800, {0, 25, 1000, 750}},
        {641, 480, {0, 0, 640, 480}},
        {642, 480, {1, 0, 640, 480}},
        {640, 481, {0, 0, 640, 480}},
        {1001, 750, {0, 0, 1000, 750}},
        {333, 251, {0, 0, 333, 250}},
        {1, 1, {0, 0, 1, 1}},
        {0, -5, {0, 0, 1, 1}},
        {10000, 3, {4998, 0, 4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const PixelRect got = letterbox(c.width, c.height);
        EXPECT_EQ(got, c.picture) << got.x << "," << got.y << " " << got.width << "x" << got.height;
    }
}

// Viewports of the 640 x 480 picture: unchanged at scale 1, scaled and
// shifted elsewhere, and rectangles that meet still meet after rounding.
TEST(Letterbox, MapsPictureRectangles) {
    struct Case {
        PixelRect picture;
        PixelRect in, out;
    } cases[] = {
        {{0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}},
        {{0, 0, 640, 480}, {505, 15, 120, 120}, {505, 15, 120, 120}},
        {{0, 0, 1280, 960}, {505, 15, 120, 120}, {1010, 30, 240, 240}},
        {{240, 0, 1440, 1080}, {0, 0, 640, 480}, {240, 0, 1440, 1080}},
        {{240, 0, 1440, 1080}, {505, 15, 120, 120}, {1376, 34, 270, 270}},
        {{0, 0, 400, 300}, {505, 15, 120, 120}, {316, 9, 75, 75}},
    };
    for (const Case& c : cases) {
        const PixelRect got = mapToPicture(c.picture, c.in.x, c.in.y, c.in.width, c.in.height);
        EXPECT_EQ(got, c.out) << got.x << "," << got.y << " " << got.width << "x" << got.height;
    }
    // Left and right halves of an odd-sized picture share their edge.
    const PixelRect picture{7, 0, 333, 250};
    const PixelRect left = mapToPicture(picture, 0, 0, 321, 480);
    const PixelRect right = mapToPicture(picture, 321, 0, 319, 480);
    EXPECT_EQ(left.x + left.width, right.x);
    EXPECT_EQ(right.x + right.width, picture.x + picture.width);
}

TEST(DisplayTransform, ScaleFollowsWhereThePictureIsDrawn) {
    DisplayTransform d;
    EXPECT_EQ(d.scale(), 1.0f);
    d.setWindowSize(1920, 1080);
    EXPECT_EQ(d.scale(), 2.25f);
    EXPECT_EQ(d.target(), (PixelRect{240, 0, 1440, 1080}));
    // Offscreen, the picture is drawn at N x 640 x 480 whatever the window.
    d.setOffscreenFactor(2);
    EXPECT_EQ(d.scale(), 2.0f);
    EXPECT_EQ(d.target(), (PixelRect{0, 0, 1280, 960}));
    EXPECT_EQ(d.picture(), (PixelRect{240, 0, 1440, 1080}));
    d.setOffscreenFactor(0);
    d.setWindowSize(400, 300);
    EXPECT_EQ(d.scale(), 0.625f);
}

// A picture already the offscreen target's size is drawn directly.
TEST(DisplayTransform, OffscreenOnlyWhenTheSizesDiffer) {
    DisplayTransform d;
    d.setOffscreenFactor(1);
    EXPECT_FALSE(d.drawsOffscreen()); // 640 x 480
    d.setWindowSize(700, 480);        // bars, the same picture size
    EXPECT_FALSE(d.drawsOffscreen());
    d.setWindowSize(1920, 1080);
    EXPECT_TRUE(d.drawsOffscreen());
    d.setOffscreenFactor(2);
    d.setWindowSize(1280, 960);
    EXPECT_FALSE(d.drawsOffscreen());
    EXPECT_EQ(d.scale(), 2.0f);
}

TEST(RenderScale, AutoScalesSoftwareRenderersOnly) {
    struct Case {
        int setting;
        const char* renderer;
        int factor;
    } cases[] = {
        {kRenderScaleAuto, "llvmpipe (LLVM 15.0.6, 256 bits)", 1},
        {kRenderScaleAuto, "softpipe", 1},
        {kRenderScaleAuto, "Software Rasterizer (swrast)", 1},
        // A browser's software WebGL, by the name its debug extension gives.
        {kRenderScaleAuto,
         "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader "
         "driver)",
         1},
        {kRenderScaleAuto, "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", 0},
        {kRenderScaleAuto, nullptr, 0},
        {kRenderScaleNative, "llvmpipe (LLVM 15.0.6, 256 bits)", 0},
        {2, "llvmpipe (LLVM 15.0.6, 256 bits)", 2},
        {3, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(offscreenFactorFor(c.setting, c.renderer), c.factor)
            << c.setting << " " << (c.renderer ? c.renderer : "(none)");
}
