// The per-frame weapon work: every holder walks all its bullets against the
// whole machine chain. The worst case is the player's 210 slots all in flight.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "core/game.h"
#include "machines/enemy.h"
#include "machines/player.h"
#include "projectiles/bullet.h"
#include "support/test_game.h"

namespace {

// A real Game in the playing state; no sounds in its data folder, so every
// effect plays nothing.
struct BenchGame : TestGame {
    BenchGame() {
        game->newGame();
        game->state = Playing;
    }
};

// Every slot of one holder in flight with a life that never runs out.
void fillPool(BulletHolder* h, float angle) {
    const float zero[3] = {0, 0, 0};
    while (Bullet* b = h->launch(h->position, zero, angle)) {
        b->life = b->lifeLeft = 1 << 30;
        angle += 0.7f;
    }
}

// One frame of the player's three holders (210 bullets) against the player,
// the list head and `range(0)` enemies spread well away from the bullets.
void BM_PlayerPoolsAgainstChain(benchmark::State& state) {
    BenchGame bench;
    Game* g = bench.game;
    for (int i = 0; i < state.range(0); i++)
        g->enemies->spawn(g->player, 4, 0, 1, static_cast<float>(i * 150), 30000.0f, 0, 0, 0, 0,
                          100, 0);
    Player* p = g->player;
    for (BulletHolder* h = p->mainWeapon; h; h = h->next)
        fillPool(h, 0.0f);
    fillPool(p->subWeapon, 0.0f);
    for (auto _ : state) {
        p->mainWeapon->update();
        p->subWeapon->update();
        benchmark::DoNotOptimize(p->mainWeapon->bullets[0].position[0]);
    }
    state.SetItemsProcessed(state.iterations() * 210 * (state.range(0) + 2));
}
BENCHMARK(BM_PlayerPoolsAgainstChain)->Arg(0)->Arg(20)->Arg(60);

// A volley of the backward fan (7 bullets) into a pool that is emptied when full.
void BM_FanVolley(benchmark::State& state) {
    BenchGame bench;
    BulletHolder h(100);
    h.setBulletType(9);
    h.team = 1;
    for (auto _ : state) {
        h.cooldown = 0;
        h.fire();
        if (h.bullets[h.slotCount - 1].active)
            for (int i = 0; i < h.slotCount; i++)
                h.bullets[i].active = 0;
        benchmark::DoNotOptimize(h.heat);
    }
}
BENCHMARK(BM_FanVolley);

} // namespace

BENCHMARK_MAIN();
