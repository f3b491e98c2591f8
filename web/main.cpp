// The web build's program: the game, or with --replay (the test page) a key
// script replayed frame by frame.
#include <cstring>

#include "web/replay.h"
#include "web/web_entry.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--replay") == 0) return runWebReplay(argc, argv);
    runWebGame();
    return 0;
}
