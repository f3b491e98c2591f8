// Glowing point particles: every machine owns one pool of 2048. Pools are
// recycled: a machine takes a clean pool from the free list and gives it back
// when it is destroyed, so releasing a wave allocates no particle memory.
#pragma once

#include <cstdint>

// One point on the ground plane. A plain record without constructor, so that
// a pool's slots cost nothing until they are first written. GL draws straight
// from the records (strided arrays), so a slot's pages are all it costs.
class Particle {
  public:
    float position[2]; // x, y: particles live at z = 0, which GL supplies
    // The colour drawn: r, g, b, and the alpha faded by the life left. The
    // alpha is 0 from a particle's end until the next particle of its slot
    // has moved once: a particle shows from its first update on.
    float shown[4];
    float velocity[2];
    float radius; // point size in pixels, times two
    float alpha;  // at full life
    int life;     // frames
    int lifeLeft; // frames, 0 = free slot
};
static_assert(sizeof(Particle) == 48);

class ParticlePool {
  public:
    static constexpr int kSlots = 2048;
    // The counters come first, so a reserved pool that is never emitted into
    // keeps only its first page resident.
    int cursor;
    int highWater; // slots from here on have not been used since the pool was made clean
    ParticlePool* nextFree;
    bool reserved; // lives in the reserve's pages: never deleted
    Particle slots[kSlots];

    // Every slot free and zeroed.
    ParticlePool();
    // A clean pool (as just constructed), from the free list when it has one.
    static ParticlePool* acquire();
    // Back to the free list, cleaned.
    static void release(ParticlePool* pool);
    // Tops the free list up to `count` pools, so that many machines can be
    // spawned later without allocating. The pools are laid out in one
    // reservation of zero pages from the kernel: only the pages a run writes
    // to become resident.
    static void reserve(int count);
    // Every slot below the high-water mark zeroed, cursor 0: the state of a
    // new pool.
    void makeClean();
    void emit(int count, float x, float y, float z, float spawnRadius, float vx, float vy, float vz,
              float speedSpread, float size, int life, float r, float g, float b, float a);
    void update();
    void draw();

  private:
    struct OnZeroPages {};
    // Sets the counters only: the arrays are already zero.
    explicit ParticlePool(OnZeroPages);
};
