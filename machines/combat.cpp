#include "machines/machine.h"
#include "projectiles/bullet.h"

void _Machine::takeHit(_Bullet*) {}
void _Machine::collectItems() {}
void _Machine::emitDamageEffects() {}
void _Machine::repairStep() {}
void _Machine::blastStep() {}
