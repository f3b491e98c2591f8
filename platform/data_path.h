// Data files live beside the executable: "snd/hit.wav", "score.dat".
#pragma once

#include <string>

// Full path of a data file beside the executable, or "" when the executable's
// folder is unavailable (the file then counts as missing).
std::string dataPath(const std::string& relative);
// Tests and the headless runner put data files in a folder of their own.
void setDataFolder(const std::string& folder); // "" = the executable's folder
