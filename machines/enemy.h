// Enemies: the doubly linked enemy list (its head is an inert kind-0
// sentinel), spawning by kind, and the AI that sets every enemy's controls.
#pragma once

#include "machines/machine.h"

class Enemy : public Machine {
  public:
    int aiHold;
    Machine* target;  // not owned
    Enemy* nextEnemy; // owned by the list
    Enemy* prevEnemy;
    int lead;         // frames
    int fireInterval; // frames

    Enemy();

    // List and spawning (enemy_list.cpp)
    Enemy* spawn(Machine* target, int kind, int flags, int team, float x, float y, float z,
                 float speed, float turnRate, int lead, int hp, int objective);
    void updateEnemies();
    void removeNext();
    void destroyEnemies();
    void clearObjectives();

    // AI (enemy_ai.cpp)
    void think();
    // Pursuit controls from the aim point P = (px, py), f ahead and s to the
    // left of the nose; returns the new control word.
    int pursue(int controls, Machine* target, float f, float s, float px, float py, bool easy);
    void releaseDeadTarget();
};
