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
    // Gives the form named in the key's help text: 1280 and 960 become 1280x960.
    return std::to_string(s.windowWidth) + "x" + std::to_string(s.windowHeight);
}

// Sound.
bool readPercent(std::string_view v, int& out) {
    // Three characters at most keep the value at 999 or below, so the sum cannot overflow.
    if (v.empty() || v.size() > 3) return false;
    int value = 0;
    for (char c : v) {
        // Only plain digits pass: a sign, a space or a percent mark refuses the whole value, while
        // leading zeros are accepted, so 007 reads as 7.
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > 100) return false;
    // Written only after every check, so a refused value leaves the setting as it was.
    out = value;
    return true;
}
bool readMusicVolume(Settings& s, std::string_view v) {
    return readPercent(v, s.musicVolume);
}
std::string writeMusicVolume(const Settings& s) {
    return std::to_string(s.musicVolume);
}
bool readEffectsVolume(Settings& s, std::string_view v) {
    return readPercent(v, s.effectsVolume);
}
std::string writeEffectsVolume(const Settings& s) {
    return std::to_string(s.effectsVolume);
}

// Each entry ties a key to its reader and writer, and the array's length is deduced from the list,
// so the span below grows with it.
const std::array keys = {
    SettingKey{"", "fullscreen", "Start in fullscreen (F11 or Alt+Enter toggles it in the game).",
               "yes or no", readFullscreen, writeFullscreen},
    SettingKey{"", "window",
               "Window size in pixels when not fullscreen, from 320x240 to 7680x4320.",
               "WIDTHxHEIGHT, e.g. 1280x960", readWindow, writeWindow},
    SettingKey{"", "music_volume", "Music volume in percent, 0 to 100 (M mutes all sound).",
               "a whole number from 0 to 100", readMusicVolume, writeMusicVolume},
    SettingKey{"", "effects_volume", "Sound effects volume in percent, 0 to 100.",
               "a whole number from 0 to 100", readEffectsVolume, writeEffectsVolume},
};

} // namespace

// The span stays valid for the whole run because the array has static storage.
std::span<const SettingKey> settingKeys() {
    return keys;
}
