#include "shell/game.h"

void Game::buildCloudTexture() {}
