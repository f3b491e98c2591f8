// Shared drawing constants of the shell.
#pragma once

extern const float quadVertices[12];
extern const float quadTexCoords[8];

void drawRadar();
