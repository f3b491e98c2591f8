// Repair pick-ups: a chain of floating "S" letters headed by an inactive item
// that owns the chain.
#pragma once

#include "core/character.h"

class _DotText;

class _Item : public _Character {
  public:
    _DotText* label; // owned, "S"
    int active;
    _Item* next; // owned

    _Item();
    ~_Item();
    void addItem(float x, float y, float z);
    void pruneItems();
    void removeNext();
    void destroyChain();
    void draw() override;
};
