// Every key settings.ini understands, in the order a new file lists them.
#include <array>
#include <string>

#include "settings/settings.h"

namespace {

// Gives the two words that the yes-or-no rows in the table name as their expected values.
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
// One key fills two fields; parseWindowSize holds the limits, so this reader adds no check of its
// own.
bool readWindow(Settings& s, std::string_view v) {
    return parseWindowSize(v, s.windowWidth, s.windowHeight);
}
// 1280 and 960 give "1280x960", the form readWindow takes back. The fields are written as they
// stand, without a range check here.
std::string writeWindow(const Settings& s) {
    return std::to_string(s.windowWidth) + "x" + std::to_string(s.windowHeight);
}

// Sound.
bool readPercent(std::string_view v, int& out) {
    // An empty value must be refused here, or the loop would run zero times and yield 0, which is
    // silence. Three characters at most also keep the sum at 999 or less, so it cannot overflow.
    if (v.empty() || v.size() > 3) return false;
    int value = 0;
    for (char c : v) {
        // Signs, spaces, decimal points and a trailing percent sign all end here; leading zeros
        // pass, so "007" reads as 7.
        if (c < '0' || c > '9') return false;
        // "85" goes 0 * 10 + 8 = 8, then 8 * 10 + 5 = 85.
        value = value * 10 + (c - '0');
    }
    if (value > 100) return false;
    // Assigned only after the last check, so a refused value such as "101" leaves the setting as
    // it was.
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

// Controls.
bool readRumble(Settings& s, std::string_view v) {
    return parseYesNo(v, s.rumble);
}
std::string writeRumble(const Settings& s) {
    return yesNo(s.rumble);
}
bool readPauseOnFocusLoss(Settings& s, std::string_view v) {
    return parseYesNo(v, s.pauseOnFocusLoss);
}
std::string writePauseOnFocusLoss(const Settings& s) {
    return yesNo(s.pauseOnFocusLoss);
}
bool readAttractDemo(Settings& s, std::string_view v) {
    return parseYesNo(v, s.attractDemo);
}
std::string writeAttractDemo(const Settings& s) {
    return yesNo(s.attractDemo);
}
// The action is a template parameter because SettingKey holds plain function pointers, which
// cannot carry an action with them; each action gets a reader and a writer of its own.
template <KeyAction A> bool readKeys(Settings& s, std::string_view v) {
    // Checked before the assignment, so a bad list leaves the action's present keys in place.
    if (!validKeyList(v)) return false;
    // The text itself is kept, not a decoded form, so writeKeys returns the list just as it was
    // read. The copy is needed because the view does not own its characters.
    s.keys.list[A] = std::string(v);
    return true;
}
template <KeyAction A> std::string writeKeys(const Settings& s) {
    return s.keys.list[A];
}
// Shared by every key row, so the rule shown in messages is the same for each action.
constexpr const char* kKeysExpected =
    "key names (X keysyms such as z, Left, space, Shift_L) separated by commas, not F11";
// Takes the name from keyActionNames and both functions from the same A, so a row cannot pair one
// action's name with another's list.
template <KeyAction A> SettingKey keysRow(const char* comment) {
    const char* name = keyActionNames[A].name;
    return SettingKey{"keys", name, comment, kKeysExpected, readKeys<A>, writeKeys<A>};
}

// Display.
bool readRenderScale(Settings& s, std::string_view v) {
    // The words must match exactly. A number is a single character, so "2" gives '2' - '0' = 2,
    // while "02", "0" and "4" are refused.
    if (v == "auto")
        s.renderScale = kRenderScaleAuto;
    else if (v == "native")
        s.renderScale = kRenderScaleNative;
    else if (v.size() == 1 && v[0] >= '1' && v[0] <= '3')
        s.renderScale = v[0] - '0';
    else
        return false;
    return true;
}
std::string writeRenderScale(const Settings& s) {
    // The two special values need their words: written as numbers they would be "-1" and "0",
    // which readRenderScale does not take.
    if (s.renderScale == kRenderScaleAuto) return "auto";
    if (s.renderScale == kRenderScaleNative) return "native";
    return std::to_string(s.renderScale);
}

// The array's size follows from its rows, so a new setting needs only a new row. The sizes and
// percentages in these texts are typed out by hand; a changed limit, such as kWindowMinWidth, has
// to be changed here too.
const std::array keys = {
    SettingKey{"", "fullscreen", "Start in fullscreen (F11 or Alt+Enter toggles it in the game).",
               "yes or no", readFullscreen, writeFullscreen},
    SettingKey{"", "window",
               "Window size in pixels when not fullscreen, from 320x240 to 7680x4320.",
               "WIDTHxHEIGHT, e.g. 1280x960", readWindow, writeWindow},
    SettingKey{"", "render_scale",
               "How the picture is drawn: native = at the window's own resolution; 1, 2 or 3 = "
               "at 640x480 times that, then scaled to the window; auto = native, or 1 on a "
               "software renderer.",
               "auto, native, 1, 2 or 3", readRenderScale, writeRenderScale},
    SettingKey{"", "rumble", "A short rumble on gamepads that have one when the player is hit.",
               "yes or no", readRumble, writeRumble},
    SettingKey{"", "pause_on_focus_loss",
               "Pause a run when the window loses the focus (P or the pad's Start resumes).",
               "yes or no", readPauseOnFocusLoss, writePauseOnFocusLoss},
    SettingKey{"", "attract_demo",
               "After 30 s on the title without a key, play the best kept replay (any key "
               "returns).",
               "yes or no", readAttractDemo, writeAttractDemo},
    SettingKey{"", "music_volume", "Music volume in percent, 0 to 100 (M mutes all sound).",
               "a whole number from 0 to 100", readMusicVolume, writeMusicVolume},
    SettingKey{"", "effects_volume", "Sound effects volume in percent, 0 to 100.",
               "a whole number from 0 to 100", readEffectsVolume, writeEffectsVolume},
    keysRow<ActionLeft>(
        "Steers left. Keys by X keysym name, comma separated (shot = z, w); F11 is never bound."),
    keysRow<ActionUp>("Steers up."),
    keysRow<ActionRight>("Steers right."),
    keysRow<ActionDown>("Steers down."),
    keysRow<ActionShot>("Fires the guns."),
    keysRow<ActionMissile>("Fires missiles."),
    keysRow<ActionZoom>("Toggles the zoom."),
    keysRow<ActionHover>("Held while steering: hovers in place."),
    keysRow<ActionStart>("Starts a run from the title."),
    keysRow<ActionBack>("Abandons a run; on the title, quits."),
    keysRow<ActionPause>("Pauses and resumes a run."),
    keysRow<ActionMute>("Mutes and unmutes all sound."),
};

} // namespace

// The span points into the table, which lives until the program ends, so callers may keep it.
std::span<const SettingKey> settingKeys() {
    return keys;
}
