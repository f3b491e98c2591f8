#include "machines/enemy.h"

_Enemy::_Enemy() {}

_Enemy* _Enemy::spawn(_Machine*, int, int, int, float, float, float, float, float, int, int, int) {
    return nullptr;
}
void _Enemy::updateEnemies() {}
void _Enemy::removeNext() {}
void _Enemy::destroyEnemies() {}
void _Enemy::clearObjectives() {}

int _Machine::countTeam(int) {
    return 0;
}
int _Machine::countObjectives() {
    return 0;
}
void _Machine::setTeam(int) {}
