// The game executable: the command line, then the freeglut entry point.
#include <cstdio>

#include "desktop/glut_entry.h"
#include "platform/files/standard_descriptors.h"
#include "shell/options.h"
#include "shell/replay_player.h"

int main(int argc, char** argv) {
    openClosedStandardDescriptors();
    const CommandLine line = parseCommandLine(argc, argv);
    if (line.exitNow) {
        std::fputs(line.output.c_str(), stdout);
        std::fputs(line.error.c_str(), stderr);
        return line.exitStatus;
    }
    setStartupReplay(line.options.replayFile);
    return runGlutGame(line.options);
}
