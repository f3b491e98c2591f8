#include "projectiles/item.h"

_Item::_Item() : label(nullptr), active(0), next(nullptr) {}
_Item::~_Item() {}
void _Item::addItem(float, float, float) {}
void _Item::pruneItems() {}
void _Item::removeNext() {}
void _Item::destroyChain() {}
void _Item::draw() {}
