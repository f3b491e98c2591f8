// A machine's particle pool: the per-frame update over all 2048 slots, one
// explosion-sized burst, and drawing a full pool in one batch or, at worst,
// one draw call per particle.
#include <GL/gl.h>

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/gl/headless_gl.h"
#include "projectiles/particle.h"

namespace {

void fill(ParticlePool& pool, bool alternateSizes) {
    for (int i = 0; i < ParticlePool::kSlots; ++i) {
        pool.cursor = i;
        float size = alternateSizes && (i % 2) ? 20.0f : 10.0f;
        pool.emit(1, 0.0f, 0.0f, 0.0f, 100.0f, 0.0f, 0.0f, 0.0f, 5.0f, size, 1000000, 1.0f, 0.5f,
                  0.2f, 1.0f);
    }
    pool.cursor = 0;
}

void BM_UpdateFullPool(benchmark::State& state) {
    auto pool = std::make_unique<ParticlePool>();
    fill(*pool, false);
    for (auto _ : state) {
        pool->update();
        benchmark::DoNotOptimize(pool->slots[0].shown[3]);
    }
}
BENCHMARK(BM_UpdateFullPool);

void BM_UpdateEmptyPool(benchmark::State& state) {
    auto pool = std::make_unique<ParticlePool>();
    for (auto _ : state) {
        pool->update();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_UpdateEmptyPool);

// 50 particles into a pool whose slots free up again each round.
void BM_EmitBurst(benchmark::State& state) {
    auto pool = std::make_unique<ParticlePool>();
    for (auto _ : state) {
        pool->emit(50, 0.0f, 0.0f, 0.0f, 30.0f, 1.0f, 1.0f, 0.0f, 10.0f, 20.0f, 1, 1.0f, 0.8f, 0.3f,
                   1.0f);
        pool->update(); // life 1: every slot is free again
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EmitBurst);

void BM_DrawFullPool(benchmark::State& state) {
    std::string why;
    HeadlessGl* gl = sharedHeadlessGl(&why);
    if (!gl) {
        state.SkipWithError(why.c_str());
        return;
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnable(GL_BLEND);
    auto pool = std::make_unique<ParticlePool>();
    fill(*pool, state.range(0) != 0);
    pool->update();
    for (auto _ : state) {
        pool->draw();
        glFinish();
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}
BENCHMARK(BM_DrawFullPool)->Arg(0)->Arg(1)->ArgNames({"alternatingSizes"});

} // namespace

BENCHMARK_MAIN();
