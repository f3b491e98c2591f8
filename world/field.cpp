#include "world/field.h"

_Field::_Field()
    : windowColumns(13), windowRows(13), mapColours(nullptr), windowPositions(nullptr),
      windowColours(nullptr), coastline(nullptr), mapColumns(100), mapRows(300), cellSize(300.0f) {}
_Field::~_Field() {}
void _Field::rebuildModel() {}
void _Field::updateWindow(float, float, float) {}
int _Field::cellIndexAt(float, float) { return -1; }
void _Field::draw() {}
