// Glowing point particles: every machine owns one pool of 2048. Pools are
// recycled: a machine takes a clean pool from the free list and gives it back
// when it is destroyed, so releasing a wave allocates no particle memory.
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
    int highWater; // slots from here on have not been used since the pool was made clean
    _ParticlePool* nextFree;

    _ParticlePool();
    // A clean pool (as just constructed), from the free list when it has one.
    static _ParticlePool* acquire();
    // Back to the free list, cleaned.
    static void release(_ParticlePool* pool);
    // Tops the free list up to `count` pools, so that many machines can be
    // spawned later without allocating.
    static void reserve(int count);
    // Every slot free and zeroed, cursor 0: the state of a new pool.
    void makeClean();
    void emit(int count, float x, float y, float z, float spawnRadius, float vx, float vy, float vz,
              float speedSpread, float size, int life, float r, float g, float b, float a);
    void update();
    void draw();
};
