#include "projectiles/bullet.h"

#include "machines/machine.h"

_Bullet::_Bullet()
    : life(0), lifeLeft(0), active(0), speed(0), power(20), target(nullptr), turnRate(0) {
    radius = 5.0f;
}

_BulletHolder::_BulletHolder(int slots)
    : lineVertexCount(0), lineVertices(nullptr), lineColours(nullptr), lineIndexCount(0),
      lineIndices(nullptr), showRangeLine(false), slotCount(slots), bullets(new _Bullet[slots]),
      next(nullptr), owner(nullptr), team(2), bulletType(2), colour{}, cooldown(0), burstCount(0),
      heat(0) {}

_BulletHolder::~_BulletHolder() {
    delete next;
    delete[] lineVertices;
    delete[] lineColours;
    delete[] lineIndices;
    delete[] bullets;
}

void _BulletHolder::setBulletType(int type) {
    bulletType = type;
}
void _BulletHolder::configurePrototype() {}
void _BulletHolder::rebuildModel() {}
void _BulletHolder::buildRangeLine() {}
void _BulletHolder::fire() {}
_Bullet* _BulletHolder::launch(const float*, const float*, float) {
    return nullptr;
}
_Machine* _BulletHolder::acquireTarget(bool) {
    return nullptr;
}
void _BulletHolder::update() {}
void _BulletHolder::moveBullet(_Bullet*) {}
void _BulletHolder::hitTest(_Bullet*) {}
void _BulletHolder::draw() {}
void _BulletHolder::drawRangeLine() {}
