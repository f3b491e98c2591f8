// Data files live beside the executable: "snd/hit.wav", "score.dat".
#pragma once

#include <string>

struct FileError;

// Full path of a data file beside the executable, or "" when the executable's
// folder is unavailable (the file then counts as missing).
std::string dataPath(const std::string& relative);
// Tests and the headless runner put data files in a folder of their own.
void setDataFolder(const std::string& folder); // "" = the executable's folder

// Whether the path names a regular file (after symlinks). Data files are read
// only then: a folder opens for reading but has no contents, and opening a
// FIFO would wait for a writer for ever.
bool isRegularFile(const std::string& path);

// The file that every install step (cmake --install, the Debian package)
// leaves in the game folder: an installed game never writes into its own
// folder, not even run as root.
inline constexpr const char* kInstallMarker = "installed";

// Where score.dat is kept. A game folder this user may write to (a portable
// copy, the build folder) holds it beside the executable. An installed game
// folder (it holds the install marker) or one that refuses writes sends it to
// the user's data folder; until that file exists, the game folder's own
// score.dat, if any, gives the starting scores.
struct ScoreLocation {
    std::string path;           // read and written; "" = unavailable
    std::string startingScores; // read when path does not open; "" = none
    std::string userFolder;     // created at save time when set; ends in '/'
};
ScoreLocation scoreLocation();

// "$XDG_DATA_HOME/kestro-blast/", or "$HOME/.local/share/kestro-blast/" when
// XDG_DATA_HOME is unset, empty or relative; "" when HOME is not absolute
// either.
std::string userDataFolder();
// True only when the folder exists and this user may not write into it
// (permissions, a read-only mount). A missing folder is not "refusing": the
// file there is simply unavailable, as it always was.
bool folderRefusesWrites(const std::string& folder);
// Creates the missing folders of an absolute path, each with mode 0700.
// Returns whether the folder exists afterwards; if not, `error` (when given)
// says which folder could not be made and why.
bool makeFolders(const std::string& folder, FileError* error = nullptr);
