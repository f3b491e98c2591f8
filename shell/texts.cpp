#include "shell/game.h"

void Game::buildTexts() {}
