// Weapons: a _BulletHolder is one gun with a fixed pool of _Bullets. It fires
// volleys of its bullet type, moves its bullets, tests them against the
// machine chain and draws them with an optional range line.
#pragma once

#include "core/character.h"

class _Machine;

class _Bullet final : public _Character {
  public:
    int life;     // frames
    int lifeLeft; // frames
    int active;
    float speed;      // world units per frame, also the hit-test sweep
    int power;        // damage; negative heals
    _Machine* target; // homing target, not owned
    float turnRate;   // degrees per frame

    _Bullet();
};

class _BulletHolder final : public _Character {
  public:
    int lineVertexCount;
    float* lineVertices;
    float* lineColours;
    int lineIndexCount;
    uint16_t* lineIndices;
    bool showRangeLine;
    int slotCount;
    _Bullet* bullets;    // owned pool of slotCount
    _BulletHolder* next; // owned rest of the chain
    _Machine* owner;     // not owned
    int team;
    int bulletType; // 1..10
    float colour[4];
    _Bullet prototype;
    int cooldown; // frames
    int burstCount;
    int heat; // 0..1000

    explicit _BulletHolder(int slotCount);
    ~_BulletHolder(); // destroys the rest of the chain first

    void setBulletType(int type);
    void configurePrototype();
    void rebuildModel() override;
    void buildRangeLine();
    void fire();
    _Bullet* launch(const float position[3], const float velocity[3], float angle);
    _Machine* acquireTarget(bool anyOther);
    void update();
    void moveBullet(_Bullet* bullet);
    // Planar overlap of a bullet with a machine; a non-zero reach sweeps the
    // stretch the bullet flies in its next frame.
    bool hitTest(const _Bullet* bullet, const _Machine* machine, float reach) const;
    // Score and fuel for a kill by this holder's owner (a team-0 machine).
    void awardKill(const _Machine* victim);
    void draw() override;
    void drawRangeLine();
};
