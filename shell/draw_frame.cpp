#include "shell/draw_frame.h"

#include "shell/game.h"

const float quadVertices[12] = {1, 1, 0, -1, 1, 0, -1, -1, 0, 1, -1, 0};
const float quadTexCoords[8] = {1, 1, 0, 1, 0, 0, 1, 0};

void drawRadar() {}
void Game::drawFrame() {}
