#include "settings/window_settings.h"

#include <gtest/gtest.h>

namespace {
Settings fileSettings() {
    Settings s;
    s.windowWidth = 800;
    s.windowHeight = 600;
    return s;
}
} // namespace

// The window opened at its start size reports that size back: no write, even
// much later. A start where nothing changes writes nothing.
TEST(WindowSettingsKeeper, NothingChangedNothingWritten) {
    WindowSettingsKeeper keeper(fileSettings(), false, 800, 600);
    keeper.resized(800, 600, 10);
    EXPECT_FALSE(keeper.due(10));
    EXPECT_FALSE(keeper.due(5000));
    keeper.fullscreenToggled(false); // not a change
    EXPECT_FALSE(keeper.due(6000));
}

// A size is written only once it has stayed put for a second; a drag through
// many sizes gives one write of the last one.
TEST(WindowSettingsKeeper, NewSizeWrittenOnceSettled) {
    WindowSettingsKeeper keeper(fileSettings(), false, 800, 600);
    keeper.resized(900, 675, 1000);
    keeper.resized(1000, 750, 1500);
    EXPECT_FALSE(keeper.due(2499));
    EXPECT_TRUE(keeper.due(2500));
    EXPECT_EQ(keeper.settings().windowWidth, 1000);
    EXPECT_EQ(keeper.settings().windowHeight, 750);
    EXPECT_FALSE(keeper.due(9000)); // once per change
    // Back to where it was written: a change again.
    keeper.resized(800, 600, 10000);
    EXPECT_TRUE(keeper.due(11000));
    // Resized away and back before it settled: nothing to write.
    keeper.resized(700, 525, 12000);
    keeper.resized(800, 600, 12500);
    EXPECT_FALSE(keeper.due(14000));
}

// Toggling writes at once; the screen-sized reshapes while fullscreen never
// become the window size, and leaving fullscreen for the old size writes
// only the toggle.
TEST(WindowSettingsKeeper, FullscreenToggles) {
    WindowSettingsKeeper keeper(fileSettings(), false, 800, 600);
    keeper.fullscreenToggled(true);
    keeper.resized(1920, 1080, 100);
    EXPECT_TRUE(keeper.due(100));
    EXPECT_TRUE(keeper.settings().fullscreen);
    EXPECT_FALSE(keeper.due(5000));
    keeper.fullscreenToggled(false);
    keeper.resized(800, 600, 6000);
    EXPECT_TRUE(keeper.due(6000));
    EXPECT_FALSE(keeper.settings().fullscreen);
    EXPECT_FALSE(keeper.due(8000));
    EXPECT_EQ(keeper.settings().windowWidth, 800);
}

// A window manager that ignores the size hints lets the window go smaller or
// larger than settings.ini takes: the nearest size it takes is written, side
// by side, so the next start opens as close to the player's window as it can.
TEST(WindowSettingsKeeper, SizesOutsideTheLimitsAreWrittenAtTheNearestLimit) {
    struct Case {
        int width, height; // the window
        int written[2];    // what settings.ini gets
        int further[2];    // a window still further out: no change to write
    } cases[] = {
        {200, 150, {320, 240}, {100, 50}},   {8000, 4600, {7680, 4320}, {9000, 5000}},
        {200, 4600, {320, 4320}, {1, 9999}}, {1024, 100, {1024, 240}, {1024, 1}},
        {320, 240, {320, 240}, {319, 239}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        WindowSettingsKeeper keeper(fileSettings(), false, 800, 600);
        keeper.resized(c.width, c.height, 0);
        ASSERT_TRUE(keeper.due(2000));
        EXPECT_EQ(keeper.settings().windowWidth, c.written[0]);
        EXPECT_EQ(keeper.settings().windowHeight, c.written[1]);
        keeper.resized(c.further[0], c.further[1], 3000);
        EXPECT_FALSE(keeper.due(5000));
    }
}

// Options override the file for this start only: a --window start keeps the
// file's size unless the player resizes, and a --fullscreen start left
// windowed writes fullscreen = no with the file's window size.
TEST(WindowSettingsKeeper, OptionsAreNotWritten) {
    WindowSettingsKeeper sized(fileSettings(), false, 1280, 960);
    sized.resized(1280, 960, 0);
    EXPECT_FALSE(sized.due(3000));
    EXPECT_EQ(sized.settings().windowWidth, 800);

    WindowSettingsKeeper full(fileSettings(), true, 800, 600);
    full.fullscreenToggled(false);
    EXPECT_TRUE(full.due(0));
    EXPECT_FALSE(full.settings().fullscreen);
    EXPECT_EQ(full.settings().windowWidth, 800);
}

// render_scale's values, and a bad one keeping auto with a message.
TEST(RenderScaleSetting, ReadsEachValue) {
    struct Case {
        const char* text;
        int scale;
        bool understood;
    } cases[] = {
        {"render_scale = auto\n", kRenderScaleAuto, true},
        {"render_scale = native\n", kRenderScaleNative, true},
        {"render_scale = 1\n", 1, true},
        {"render_scale = 3\n", 3, true},
        {"render_scale = 0\n", kRenderScaleAuto, false},
        {"render_scale = 4\n", kRenderScaleAuto, false},
        {"render_scale = 2x\n", kRenderScaleAuto, false},
    };
    for (const Case& c : cases) {
        const SettingsRead read = parseSettings(c.text, "settings.ini");
        EXPECT_EQ(read.values.renderScale, c.scale) << c.text;
        EXPECT_EQ(read.understood, c.understood) << c.text;
        EXPECT_EQ(read.messages.size(), c.understood ? 0u : 1u) << c.text;
    }
    Settings s;
    s.renderScale = 2;
    EXPECT_NE(settingsText("", s).find("\nrender_scale = 2\n"), std::string::npos);
}
