// The player's settings: settings.ini, a small commented `key = value` file
// in the user's configuration folder. Reading and writing the text is pure
// (text in, values and messages out); the file functions below add the
// location and the atomic save.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/key_bindings.h"

// The window sizes settings.ini takes, in pixels.
inline constexpr int kWindowMinWidth = 320;
inline constexpr int kWindowMinHeight = 240;
inline constexpr int kWindowMaxWidth = 7680;
inline constexpr int kWindowMaxHeight = 4320;

inline constexpr int kRenderScaleAuto = -1;
inline constexpr int kRenderScaleNative = 0;

// What the player can set. The defaults are the game as it ships: a start
// without a settings file behaves exactly as one with every default.
struct Settings {
    bool fullscreen = false;
    int windowWidth = 640; // pixels
    int windowHeight = 480;
    int musicVolume = 100;        // percent, on top of the game's own levels
    int effectsVolume = 100;      // percent
    bool rumble = true;           // a short rumble on the pads when the player is hit
    bool pauseOnFocusLoss = true; // the window losing the focus pauses a run
    bool attractDemo = false;     // the title plays the best replay after 30 s without a key
    KeyLists keys;                // [keys]: the keys of each action
    // How the picture is drawn: kRenderScaleAuto, kRenderScaleNative (at the
    // window's resolution) or 1..3 (an offscreen N x 640 x 480 picture).
    int renderScale = -1;

    bool operator==(const Settings&) const = default;
};

// One key that settings.ini understands. Features add their field to
// Settings and their row to the table in settings_keys.cpp.
struct SettingKey {
    const char* section;  // "" = the top of the file, before any [section]
    const char* name;     // as written in the file
    const char* comment;  // written above the key when the game adds it
    const char* expected; // the values it takes, for messages: "yes or no"
    // Reads a value into the settings; false = not a value this key takes
    // (the settings are then left as they were).
    bool (*read)(Settings&, std::string_view value);
    std::string (*write)(const Settings&);
};
std::span<const SettingKey> settingKeys();

struct SettingsRead {
    Settings values;
    // Complete lines for standard error, each naming the file and the line.
    std::vector<std::string> messages;
    // Every line was understood, so the game may write the file back. A file
    // with lines it did not understand is never overwritten.
    bool understood = true;
};

// Values of a text; a line that is not understood keeps that key's default.
// A leading UTF-8 byte-order mark (Windows editors write one) is skipped.
SettingsRead parseSettings(std::string_view text, std::string_view fileName);
// The text to save: the existing text with every known key's value replaced
// in place (the player's comments, order and blank lines kept) and keys it
// lacks added to their section with their comment; a commented file of
// every key when `existing` is empty. A byte-order mark stays, and every
// line ends as the existing file's first line does (CRLF or LF).
std::string settingsText(std::string_view existing, const Settings& settings);

// Shared value readers.
bool parseYesNo(std::string_view value, bool& out);
// "WxH" within kWindowMin* .. kWindowMax*.
bool parseWindowSize(std::string_view value, int& width, int& height);

// "$XDG_CONFIG_HOME/kestro-blast/settings.ini", or
// "$HOME/.config/kestro-blast/settings.ini" when XDG_CONFIG_HOME is unset,
// empty or relative; "" when HOME is not absolute either.
std::string settingsPath();
// A missing file gives the defaults without a message; a file that cannot be
// read (a folder, unreadable, not text, over 64 KiB) gives the defaults and
// one message, and is never overwritten.
SettingsRead loadSettings(const std::string& path);
// Writes the settings (folders made as needed, mode 0700), atomically; a
// settings.ini that is a symbolic link is written through it, the link
// kept. Refuses, returning false, when the file on disk now holds anything
// the game does not understand or cannot be read (loadSettings said so),
// and when the new text is one the reader would refuse: over 64 KiB, or a
// value it does not take. Those two, and a folder or file that cannot be
// written (a full disk, "kestro-blast" a file), set `problem` to a line for
// standard error naming the file; the settings in memory stay as they are.
bool saveSettings(const std::string& path, const Settings& settings,
                  std::string* problem = nullptr);
