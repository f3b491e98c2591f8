// A real Game in the playing state with a hand-built machine chain: the
// player (moved far away unless a test needs it) followed by plain machines
// that a test places, and stand-alone weapon holders.
#pragma once

#include <memory>
#include <vector>

#include "machines/machine.h"
#include "projectiles/bullet.h"
#include "support/test_game.h"

struct MachineArena {
    MachineArena();
    ~MachineArena();

    // A machine of the given kind and team appended to the chain after the
    // player (and after any machine added before it).
    Machine* addMachine(int kind, int team, float x, float y, float radius = 20.0f);
    // A holder at the origin heading `heading`, with its direction refreshed.
    BulletHolder* addHolder(int slots, int type, int team, Machine* owner, float heading = 0.0f);
    int activeBullets(const BulletHolder* holder) const;

    // Arenas may nest: the outer game is current again once an inner one ends.
    struct RestoreCurrentGame {
        Game* previous = theGame;
        ~RestoreCurrentGame() { theGame = previous; }
    } restoreCurrentGame;
    TestGame testGame;
    Game* game;
    std::vector<std::unique_ptr<Machine>> machines;
    std::vector<std::unique_ptr<BulletHolder>> holders;

    MachineArena(const MachineArena&) = delete;
    MachineArena& operator=(const MachineArena&) = delete;
};

// Live particles of a machine's pool.
int liveParticles(const Machine* machine);
