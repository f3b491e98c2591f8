// Glowing point particles: every machine owns one pool of 2048.
#pragma once

#include "machines/character.h"

class _Particle : public _Character {
  public:
    float colour[4]; // RGBA at full life
    int life;        // frames
    int lifeLeft;    // frames, 0 = free slot

    _Particle();
    void draw() override {} // particles are drawn by their pool
};

class _ParticlePool {
  public:
    static constexpr int kSlots = 2048;
    _Particle slots[kSlots];
    float pointPositions[kSlots * 3];
    float pointColours[kSlots * 4];
    uint16_t batchIndices[kSlots];
    int cursor;

    _ParticlePool();
    void emit(int count, float x, float y, float z, float spawnRadius, float vx, float vy,
              float vz, float speedSpread, float size, int life, float r, float g, float b,
              float a);
    void update();
    void draw();
};
