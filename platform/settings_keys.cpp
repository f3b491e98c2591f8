// Every key settings.ini understands, in the order a new file lists them.
#include <array>
#include <string>

#include "platform/settings.h"

namespace {

std::string yesNo(bool value) {
    return value ? "yes" : "no";
}

// Window and display.
bool readFullscreen(Settings& s, std::string_view v) {
    return parseYesNo(v, s.fullscreen);
}
std::string writeFullscreen(const Settings& s) {
    return yesNo(s.fullscreen);
}
bool readWindow(Settings& s, std::string_view v) {
    return parseWindowSize(v, s.windowWidth, s.windowHeight);
}
std::string writeWindow(const Settings& s) {
    return std::to_string(s.windowWidth) + "x" + std::to_string(s.windowHeight);
}

const std::array keys = {
    SettingKey{"", "fullscreen", "Start in fullscreen (F11 or Alt+Enter toggles it in the game).",
               "yes or no", readFullscreen, writeFullscreen},
    SettingKey{"", "window",
               "Window size in pixels when not fullscreen, from 320x240 to 7680x4320.",
               "WIDTHxHEIGHT, e.g. 1280x960", readWindow, writeWindow},
};

} // namespace

std::span<const SettingKey> settingKeys() {
    return keys;
}
