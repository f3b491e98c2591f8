// The settings of this run: as settings.ini held them at start, with what
// the player has changed since in the game, and the one place that writes
// them back. Every writer (the window's size and mode, the options screen)
// changes `values` and calls save(), so no writer puts back another's old
// value.
#pragma once

#include <string>

#include "settings/settings.h"

struct SettingsStore {
    std::string path; // "" = no settings file: changes hold for this run only
    Settings values;  // what the game runs with
    Settings saved;   // what the file holds, as far as the game knows

    enum Outcome {
        Unchanged,     // nothing to write
        Saved,         // written (atomically, the player's lines kept)
        NotUnderstood, // the file holds lines the game does not understand (or is no
                       // text file it can read): left as it is
        NotWritten,    // no file, or it cannot be read or written
    };
    // Writes the values if they differ from what the file holds. Unless
    // Saved or Unchanged, the values still hold for this run; a file the
    // game would not read back (see saveSettings) is NotWritten with the
    // line for standard error in `problem`.
    Outcome save(std::string* problem = nullptr);
};

SettingsStore& settingsStore();
// At start: the file's path and the values read from it.
void startSettingsStore(const std::string& path, const Settings& fromFile);
