/*
 * Puts a real game in play with a machine list that starts at the player and then holds what a
 * test adds. Added machines join the tail in call order; bullet holders are owned here but not
 * linked in. Pointers handed out die with the arena.
 */
#include "support/machine_arena.h"

#include "machines/enemy.h"
#include "machines/player.h"
#include "projectiles/particle.h"

MachineArena::MachineArena() : game(testGame.game) {
    game->newGame();
    game->state = Playing;
    game->player->position[0] = 0.0f;
    game->player->position[1] = -100000.0f;
    game->player->next = nullptr;
}

MachineArena::~MachineArena() {
    holders.clear();
    // The game outlives this body, so its own enemies go back behind the player before the added
    // machines are freed.
    game->player->next = game->enemies;
    machines.clear();
}

Machine* MachineArena::addMachine(int kind, int team, float x, float y, float radius) {
    machines.push_back(std::make_unique<Machine>());
    Machine* m = machines.back().get();
    m->kind = kind;
    m->team = team;
    m->position[0] = x;
    m->position[1] = y;
    m->radius = radius;
    Machine* tail = game->player;
    while (tail->next)
        tail = tail->next;
    tail->next = m;
    return m;
}

BulletHolder* MachineArena::addHolder(int slots, int type, int team, Machine* owner,
                                      float heading) {
    holders.push_back(std::make_unique<BulletHolder>(slots));
    BulletHolder* h = holders.back().get();
    h->setBulletType(type);
    h->team = team;
    h->owner = owner;
    h->heading = heading;
    h->refreshDirection();
    return h;
}

int MachineArena::activeBullets(const BulletHolder* holder) const {
    int n = 0;
    // A slot adds one whatever its nonzero value: active of 0, 2, 1 gives 2.
    for (int i = 0; i < holder->slotCount; i++)
        n += holder->bullets[i].active != 0;
    return n;
}

int liveParticles(const Machine* machine) {
    int n = 0;
    for (const Particle& p : machine->particles->slots)
        n += p.lifeLeft != 0;
    return n;
}
