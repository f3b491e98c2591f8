// A real Game for tests: headless window system, data files in a fresh
// temporary folder, theGame pointing at it for the fixture's lifetime.
#pragma once

#include <string>

#include "core/game.h"
#include "platform/window/headless_window_system.h"

struct TestGame {
    TestGame();
    ~TestGame();

    Game* game = nullptr;
    HeadlessWindowSystem window;
    std::string folder; // where score.dat and snd/ are looked up, ends in '/'

    TestGame(const TestGame&) = delete;
    TestGame& operator=(const TestGame&) = delete;
};
