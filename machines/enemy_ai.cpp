#include "machines/enemy.h"

void _Enemy::think() {}

_Machine* _Machine::findTarget() {
    return nullptr;
}
