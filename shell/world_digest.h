// A 64-bit hash folded over the whole world state, frame after frame: the
// regression net of the headless runner.
#pragma once

#include <cstdint>

class Game;

class WorldDigest {
  public:
    uint64_t value = 1469598103934665603ull;

    // Folds the state of every world object of the game into the digest.
    void foldFrame(const Game& game);

  private:
    void mix(const void* data, unsigned long bytes);
    void mixInt(int64_t v) { mix(&v, sizeof v); }
    void mixFloat(float f) { mix(&f, sizeof f); }
    void mixFloats(const float* f, int n) { mix(f, sizeof(float) * static_cast<unsigned long>(n)); }
};
