// When the window's settings are written: at once when the player toggles
// fullscreen, and for a new window size once it has stayed put for a second
// (a size settings.ini does not take is written as the nearest it takes).
// What is written is the file's own settings with only that change, never
// the command line's overrides; a start without such a change writes nothing.
#pragma once

#include "settings/settings.h"

class WindowSettingsKeeper {
  public:
    // `fromFile`: as read at start; the window opened at that size and mode
    // (the options applied).
    WindowSettingsKeeper(const Settings& fromFile, bool fullscreen, int width, int height);

    // The player toggled fullscreen: the settings to write now hold it.
    void fullscreenToggled(bool nowFullscreen);
    // The window's size changed (ignored while fullscreen: that is the
    // screen's size, not the player's window).
    void resized(int width, int height, int nowMs);
    // Whether the settings changed and should be written now: after a
    // toggle, or once a new window size has stayed for `kSettleMs`. True
    // once per change.
    bool due(int nowMs);

    bool fullscreen() const { return isFullscreen; }
    const Settings& settings() const { return current; }

    static constexpr int kSettleMs = 1000;

  private:
    Settings current;
    bool isFullscreen;
    int savedWidth, savedHeight; // the windowed size written or started with
    int width, height;           // the windowed size now
    int resizedAtMs = 0;
    bool resizePending = false;
    bool togglePending = false;
};
