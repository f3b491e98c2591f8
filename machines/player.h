// The machine the user flies: keyboard controls, three fixed weapons and a
// fuel tank that drains one unit per frame.
#pragma once

#include "machines/machine.h"

class Player : public Machine {
  public:
    int fuel;       // frames
    int fuelTarget; // frames
    int maxFuel;    // frames
    int lastHitPower;

    Player();
    void fly();
};
