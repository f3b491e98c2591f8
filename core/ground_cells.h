// The machines' one reach into the ground map: a ground machine greys the
// map cell it is placed on. Declared here, below both, and defined beside the
// map (world/field.cpp), since the field sits above the machines: it draws
// its outlines by the player's distance and the stages spawn machines on it.
#pragma once

// The cell under (x, y), world units, turned grey; nothing off the map or
// before the field exists.
void greyGroundCellAt(float x, float y);
