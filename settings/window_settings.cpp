#include "settings/window_settings.h"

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
        if (width != savedWidth || height != savedHeight) {
            savedWidth = width;
            savedHeight = height;
            current.windowWidth = width;
            current.windowHeight = height;
            write = true;
        }
    }
    return write;
}
