// Every flying or ground-standing vehicle: the flight model, its drawing and
// the machine side of combat. The player and every enemy are Machines and
// fly by the same rules; all machines are threaded into one chain by `next`.
#pragma once

#include "core/character.h"

class BulletHolder;
class Bullet;
class ParticlePool;

class Machine : public Character {
  public:
    float outline[33][3];
    int shape; // 0..4
    int flags; // spawn flags
    float scale;
    int repairFrames;
    BulletHolder* activeWeapon; // not owned
    float lineColour[4];
    float fillColour[4];
    bool objective;
    BulletHolder* mainWeapon; // owned chain
    BulletHolder* subWeapon;  // owned chain
    Machine* next;            // machine chain, not owned
    int kind;                 // 0 inert, 1 player, 2..15 enemy kinds
    int wrecked;
    int team;                // 0 player's side, 1 hostile, 2 neutral
    ParticlePool* particles; // owned, 2048 particles
    float gaugeVertices[34][3];
    float gaugeColours[34][4];
    int value;
    bool hovering;
    bool missileAlert;
    int shieldFrames;
    float speed; // world units per frame
    float maxSpeed;
    float cruiseSpeed;
    float minSpeed;
    float turnRate; // degrees per frame, positive turns left
    float maxTurnRate;
    int hp;
    int maxHp;
    float damageFactor;
    int hitFrames;
    int blastFrames;
    int blastRadius;
    int controls;
    int fireCounter;
    bool firing;

    Machine();
    ~Machine(); // releases weapon chains and particle pool, then the model

    // Flight (machine.cpp)
    void update();
    void steer();

    // Drawing (machine_draw.cpp)
    void rebuildModel() override;
    void draw() override;
    void buildGauge();
    void drawChain(bool radar, bool groundPass);
    void drawWeapons();

    // Combat (combat.cpp)
    void takeHit(Bullet* bullet);
    void collectItems();
    void emitDamageEffects(); // update step 6
    void repairStep();        // update step 11
    void blastStep();         // update step 12

    // Chain queries (enemy_list.cpp)
    int countTeam(int team);
    int countObjectives();
    void setTeam(int team);

    // Targeting (enemy_ai.cpp)
    Machine* findTarget();
};

// v approaches t by step s without overshooting.
float approach(float v, float t, float s);
