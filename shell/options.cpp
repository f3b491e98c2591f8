/*
 * Turns the program's arguments into a CommandLine value, without printing or exiting itself.
 * Arguments are read left to right, and the first one that asks for an exit or is wrong ends the
 * reading, so "--help --bogus" yields the help text while "--bogus --help" yields an error. Text
 * to show and the exit status travel back in the result for the caller to act on.
 */
#include "shell/options.h"

#include <string_view>

#include "kestro_version.h"
#include "settings/settings.h"

namespace {

constexpr const char* kUsage =
    "Usage: kestro-blast [OPTION]...\n"
    "A top-down arcade shooter.\n"
    "\n"
    "  --fullscreen    start in fullscreen\n"
    "  --window WxH    start in a window of W x H pixels (320x240 to 7680x4320)\n"
    "  --replay FILE   watch the replay in FILE, then go on to the title\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Settings are read from $XDG_CONFIG_HOME/kestro-blast/settings.ini\n"
    "(~/.config/kestro-blast/settings.ini when XDG_CONFIG_HOME is not set).\n";

// Builds a fresh result, so options accepted before the mistake are dropped.
CommandLine mistake(const std::string& what) {
    CommandLine line;
    line.exitNow = true;
    line.exitStatus = 2;
    line.error = "kestro-blast: " + what + "\n" + kUsage;
    return line;
}

} // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            line.exitNow = true;
            line.output = kUsage;
            return line;
        }
        if (arg == "--version") {
            line.exitNow = true;
            line.output = std::string("kestro-blast ") + KESTRO_VERSION + "\n";
            return line;
        }
        if (arg == "--fullscreen") {
            line.options.fullscreen = true;
        } else if (arg == "--window" || arg.starts_with("--window=")) {
            std::string_view size;
            if (arg == "--window") {
                if (i + 1 >= argc) return mistake("--window needs a size, e.g. --window 1280x960");
                // Stepping i here keeps the loop from reading the size as an option of its own.
                size = argv[++i];
            } else {
                size = arg.substr(std::string_view("--window=").size());
            }
            if (!parseWindowSize(size, line.options.windowWidth, line.options.windowHeight))
                return mistake("bad window size '" + std::string(size) +
                               "' (WxH from 320x240 to 7680x4320)");
        } else if (arg == "--replay") {
            if (i + 1 >= argc) return mistake("--replay needs a replay file");
            // The next argument is taken whatever it looks like: "--replay --help" names a file
            // called "--help" and shows no help.
            line.options.replayFile = argv[++i];
        } else {
            return mistake("unknown option '" + std::string(arg) + "'");
        }
    }
    return line;
}
