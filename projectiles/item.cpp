#include "projectiles/item.h"

#include "text/dot_text.h"

Item::Item() : label(new DotText()), active(0), next(nullptr) {
    label->build("S", 1, 0.0f);
}

Item::~Item() {
    delete label;
}

void Item::addItem(float x, float y, float z) {
    Item* last = this;
    while (last->next)
        last = last->next;
    Item* item = new Item();
    item->active = 1;
    item->position[0] = x;
    item->position[1] = y;
    item->position[2] = z;
    item->radius = 100.0f; // pick-up reach, world units
    last->next = item;
}

// Tail first, so one call on the head removes every taken item.
void Item::pruneItems() {
    if (next) next->pruneItems();
    if (next && !next->active) removeNext();
}

void Item::removeNext() {
    if (!next) return;
    Item* gone = next;
    next = gone->next;
    delete gone;
}

void Item::destroyChain() {
    if (!next) return;
    next->destroyChain();
    delete next;
    next = nullptr;
}

void Item::draw() {
    if (next) next->draw();
    if (!active) return;
    static const float kColour[4] = {0.0f, 0.8f, 0.9f, 1.0f};
    // Items lie on the ground: z plays no part in the label's position.
    label->drawInWorld(position[0], position[1], radius * 0.4f, 1.0f, kColour);
}
