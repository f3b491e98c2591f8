// A real Game mid-run for enemy tests: playing on NORMAL past the opening
// phases, so the pilot thinks and the sweeps stay quiet, with the enemy-list
// head at hand.
#pragma once

#include <gtest/gtest.h>

#include "core/game.h"
#include "machines/enemy.h"
#include "support/test_game.h"

class EnemyGameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g = tg.game;
        g->state = Playing;
        g->difficulty = 1;
        g->stagePhase = 2;
        head = g->enemies;
    }

    TestGame tg;
    Game* g = nullptr;
    Enemy* head = nullptr;
};
