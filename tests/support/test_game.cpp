/*
 * Installs the headless window and the temporary data folder before constructing the Game, and
 * takes them away only after deleting it.
 */
#include "support/test_game.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/files/data_path.h"

namespace {
std::string makeTempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kestro-test-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern + "/";
}
} // namespace

TestGame::TestGame() : folder(makeTempFolder()) {
    setWindowSystem(&window);
    setDataFolder(folder);
    game = new Game();
    theGame = game;
}

TestGame::~TestGame() {
    delete game;
    // If another game has been made current since, theGame is left alone.
    if (theGame == game) theGame = nullptr;
    setWindowSystem(nullptr);
    setDataFolder("");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
