#include "machines/machine.h"

void _Machine::rebuildModel() {}
void _Machine::buildGauge() {}
void _Machine::draw() {}
void _Machine::drawChain(bool, bool) {}
void _Machine::drawWeapons() {}
