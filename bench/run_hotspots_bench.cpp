// The two costs that once dominated a whole pilot run's update times:
// releasing the fortress wave (one update spawns every cell of the fortress
// and the escorts, each machine with its own 2048-slot particle pool), and the
// per-frame walk over every machine's pool while almost all of their slots
// are free.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/game.h"
#include "machines/enemy.h"
#include "machines/player.h"
#include "projectiles/particle.h"
#include "support/test_game.h"
#include "world/stage.h"

namespace {

// A real Game; no sounds in its data folder, so effects are silent.
using BenchGame = TestGame;

int machinesAfterHead(const Game& g) {
    int n = 0;
    for (const Machine* m = g.enemies->next; m; m = m->next)
        ++n;
    return n;
}

// The update that enters the fortress phase: a fresh run with no enemies yet
// (so the kill quota is met) set to the phase before it.
void BM_FortressWaveRelease(benchmark::State& state) {
    BenchGame bench;
    Game& g = *bench.game;
    int spawned = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g.newGame();
        g.state = Playing;
        g.difficulty = static_cast<int>(state.range(0));
        g.stagePhase = 9;
        state.ResumeTiming();
        runStage();
        state.PauseTiming();
        spawned = machinesAfterHead(g);
        state.ResumeTiming();
    }
    state.counters["machines"] = spawned;
}
BENCHMARK(BM_FortressWaveRelease)
    ->Arg(1)
    ->Arg(2)
    ->ArgNames({"difficulty"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

// One frame's particle work for N machines whose pools are all empty, each
// pool its own 270 kB block as in the game (not one pool kept hot in cache).
void BM_EmptyPoolsOneFrame(benchmark::State& state) {
    std::vector<std::unique_ptr<ParticlePool>> pools;
    for (int i = 0; i < state.range(0); ++i)
        pools.push_back(std::make_unique<ParticlePool>());
    for (auto _ : state) {
        for (auto& p : pools)
            p->update();
        benchmark::ClobberMemory();
    }
    state.counters["pool_bytes"] = sizeof(ParticlePool);
}
BENCHMARK(BM_EmptyPoolsOneFrame)->Arg(1)->Arg(20)->Arg(60)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
