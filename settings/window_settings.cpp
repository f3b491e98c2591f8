#include "settings/window_settings.h"

#include <algorithm>

WindowSettingsKeeper::WindowSettingsKeeper(const Settings& fromFile, bool fullscreen, int w, int h)
    : current(fromFile), isFullscreen(fullscreen), savedWidth(w), savedHeight(h), width(w),
      height(h) {}

void WindowSettingsKeeper::fullscreenToggled(bool nowFullscreen) {
    if (nowFullscreen == isFullscreen) return;
    isFullscreen = nowFullscreen;
    current.fullscreen = nowFullscreen;
    togglePending = true;
}

void WindowSettingsKeeper::resized(int w, int h, int nowMs) {
    if (isFullscreen) return;
    width = w;
    height = h;
    resizedAtMs = nowMs;
    resizePending = true;
}

bool WindowSettingsKeeper::due(int nowMs) {
    bool write = togglePending;
    togglePending = false;
    if (resizePending && nowMs - resizedAtMs >= kSettleMs) {
        resizePending = false;
        // A window manager that ignores the size hints lets the window go
        // past the sizes settings.ini takes. The nearest one it takes is
        // written, each side on its own: the next start opens as close to
        // the player's window as the game allows, where the last size
        // written could be far from it (the window just dragged small).
        const int w = std::clamp(width, kWindowMinWidth, kWindowMaxWidth);
        const int h = std::clamp(height, kWindowMinHeight, kWindowMaxHeight);
        if (w != savedWidth || h != savedHeight) {
            savedWidth = w;
            savedHeight = h;
            current.windowWidth = w;
            current.windowHeight = h;
            write = true;
        }
    }
    return write;
}
