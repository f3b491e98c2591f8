// The ground: a 100 x 300 cell coastline map, of which a 13 x 13 window
// around the camera is drawn.
#pragma once

#include <cstdint>

#include "core/character.h"

class Field : public Character {
  public:
    int windowColumns;
    int windowRows;
    uint8_t* mapColours;    // 4 bytes per cell, row-major
    float* windowPositions; // 3 per window slot
    float* windowColours;   // 4 per window slot
    float* coastline;       // fractional column per map row
    int mapColumns;
    int mapRows;
    float cellSize;   // world units
    int coastAttempt; // the coastline walk that was kept, 1..5000

    Field();
    ~Field();
    void rebuildModel() override;
    void updateWindow(float x, float y, float z);
    int cellIndexAt(float x, float y);
    void draw() override;
};
