// Repair pick-ups: a chain of floating "S" letters headed by an inactive item
// that owns the chain.
#pragma once

#include "core/character.h"

class DotText;

class Item : public Character {
  public:
    DotText* label; // owned, "S"
    int active;
    Item* next; // owned

    Item();
    ~Item();
    void addItem(float x, float y, float z);
    void pruneItems();
    void removeNext();
    void destroyChain();
    void draw() override;
};
