// Weapons: a BulletHolder is one gun with a fixed pool of Bullets. It fires
// volleys of its bullet type, moves its bullets, tests them against the
// machine chain and draws them with an optional range line.
#pragma once

#include "core/character.h"

class Machine;

class Bullet final : public Character {
  public:
    int life;     // frames
    int lifeLeft; // frames
    int active;
    float speed;     // world units per frame, also the hit-test sweep
    int power;       // damage; negative heals
    Machine* target; // homing target, not owned
    float turnRate;  // degrees per frame

    Bullet();
};

class BulletHolder final : public Character {
  public:
    int lineVertexCount;
    float* lineVertices;
    float* lineColours;
    int lineIndexCount;
    uint16_t* lineIndices;
    bool showRangeLine;
    int slotCount;
    Bullet* bullets;    // owned pool of slotCount
    BulletHolder* next; // owned rest of the chain
    Machine* owner;     // not owned
    int team;
    int bulletType; // 1..10
    float colour[4];
    Bullet prototype;
    int cooldown; // frames
    int burstCount;
    int heat; // 0..1000

    explicit BulletHolder(int slotCount);
    ~BulletHolder(); // destroys the rest of the chain first

    void setBulletType(int type);
    void configurePrototype();
    void rebuildModel() override;
    void buildRangeLine();
    void fire();
    Bullet* launch(const float position[3], const float velocity[3], float angle);
    Machine* acquireTarget(bool anyOther);
    void update();
    void moveBullet(Bullet* bullet);
    // Planar overlap of a bullet with a machine; a non-zero reach sweeps the
    // stretch the bullet flies in its next frame.
    bool hitTest(const Bullet* bullet, const Machine* machine, float reach) const;
    // Score and fuel for a kill by this holder's owner (a team-0 machine).
    void awardKill(const Machine* victim);
    void draw() override;
    void drawRangeLine();
};
