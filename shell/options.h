// The game's command line. A start without arguments is the game as it
// ships; each option only overrides a setting for this start.
#pragma once

#include <string>

struct LaunchOptions {
    bool fullscreen = false; // --fullscreen
    int windowWidth = 0;     // --window WxH, pixels; 0 = the settings' size
    int windowHeight = 0;
    std::string replayFile; // --replay FILE: watched once the title is up
};

struct CommandLine {
    LaunchOptions options;
    bool exitNow = false; // --help, --version or a mistake: do not start
    int exitStatus = 0;   // 0 for --help and --version, 2 for a mistake
    std::string output;   // for standard output
    std::string error;    // for standard error
};

CommandLine parseCommandLine(int argc, const char* const* argv);
