#include "shell/game.h"

void Game::loadScores() {}
void Game::saveScores() {}
