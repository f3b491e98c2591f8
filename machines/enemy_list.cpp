// The enemy list: spawning by kind, the per-frame list walk with its
// end-of-game sweeps, removal, and the machine chain queries.

#include "core/game.h"
#include "core/ground_cells.h"
#include "machines/enemy.h"
#include "machines/player.h"
#include "projectiles/bullet.h"

// The Machine base sets kind 1 and team 0, so both are overwritten here: a fresh Enemy is inert
// until spawn() gives it a number. Kind 0 makes Machine::update() return at once and lets the node
// in front delete this one on the next updateEnemies() walk.
Enemy::Enemy()
    : aiHold(0), target(nullptr), nextEnemy(nullptr), prevEnemy(nullptr), lead(0),
      fireInterval(30) {
    kind = 0;
    team = 2;
    const float line[4] = {1.0f, 0.94f, 0.9f, 1.0f};
    const float fill[4] = {0.6f, 0.3f, 0.2f, 1.0f};
    for (int i = 0; i < 4; i++) {
        lineColour[i] = line[i];
        fillColour[i] = fill[i];
    }
}

namespace {

// The caller must hang the result on mainWeapon or subWeapon, since ~Machine() frees weapons
// through those two pointers.
BulletHolder* makeHolder(int slots, int type) {
    BulletHolder* h = new BulletHolder(slots);
    h->setBulletType(type);
    return h;
}

void setColours(Machine* m, const float line[4], const float fill[4]) {
    for (int i = 0; i < 4; i++) {
        m->lineColour[i] = line[i];
        m->fillColour[i] = fill[i];
    }
}

// Gives team 0 a blue version of the warm enemy tint: 1.0, 0.7, 0.6 becomes 0.6, 0.7, 1.0. Green
// and alpha stay.
void swapRedBlue(float colour[4]) {
    const float r = colour[0];
    colour[0] = colour[2];
    colour[2] = r;
}

// The holder takes a copy of the owner's line colour, so spawn() has to finish tinting the machine
// before it calls this. Machine::update() refreshes the position later, but not the colour.
void placeHolder(BulletHolder* h, Machine* owner, int team, float x, float y, float z) {
    h->team = team;
    for (int i = 0; i < 4; i++) {
        h->colour[i] = owner->lineColour[i];
    }
    h->position[0] = x;
    h->position[1] = y;
    h->position[2] = z;
    h->owner = owner;
}

// One row per enemy kind. Main chain holders are (slots, bullet type) in
// chain order, slots 0 meaning no holder. The radius is before scaling: the
// collision radius is it times the final scale, so an elite's follows 1.4.
struct HolderRow {
    int slots;
    int type;
};

struct KindRow {
    int kind;
    int shape;
    float scale;
    float radius;
    int value;
    HolderRow main[2];
    HolderRow sub;
    // Frames KEY_Z must be held before steer() lets an enemy fire, not a gap between shots: once
    // the counter gets there, it holds nothing back until the key is released.
    int fireInterval; // frames, NORMAL and before the choice
    int fireIntervalEasy;
};

constexpr HolderRow none{0, 0};

// clang-format off
constexpr KindRow kindTable[] = {
//   kind shape scale   radius  value  main chain             sub        fire  EASY
    { 2,  0,    1.0f,   60.0f,    50, {none,    none},      none,       30,   30},
    { 3,  0,    1.0f,   60.0f,    50, {none,    none},      none,       30,   30},
    { 4,  1,    1.0f,   40.0f,   100, {{20, 3}, none},      none,       30,   30},
    { 5,  0,    1.0f,   40.0f,   150, {{50, 6}, none},      none,       30,   30},
    { 6,  1,    1.0f,   40.0f,   200, {{1, 3},  none},      {1, 5},     30,   30},
    { 7,  1,    1.0f,   40.0f,   500, {{20, 3}, {50, 7}},   {1, 4},     18,   18},
    { 8,  2,    1.2f,   40.0f,  1050, {{100, 3}, none},     none,       60,   90},
    { 9,  2,    1.2f,   40.0f,   200, {{1, 5},  none},      none,       90,  120},
    {10,  2,    1.2f,   40.0f,   150, {{50, 6}, none},      none,       60,   90},
    {11,  2,    2.5f,   40.0f,   750, {{50, 8}, {100, 9}},  {2, 5},     24,   24},
    {12,  3,    2.5f,   40.0f,  1000, {{50, 8}, {100, 9}},  {1, 5},     18,   18},
    {13,  4,    1.0f,  100.0f,    50, {none,    none},      none,       30,   30},
    {14,  4,    1.5f,  100.0f,    50, {none,    none},      none,       30,   30},
    {15,  4,    1.0f,  100.0f,   500, {{1, 10}, none},      none,        2,    2},
};
// clang-format on

constexpr int firstKind = 2;
constexpr int lastKind = 15;

// Evaluated at compile time, because kindRow() finds a row by subtraction alone: kind 7 reads
// index 5. A row added, dropped or moved without matching firstKind and lastKind stops the build.
constexpr bool kindTableInOrder() {
    for (int i = 0; i <= lastKind - firstKind; i++) {
        if (kindTable[i].kind != firstKind + i) {
            return false;
        }
    }
    return sizeof(kindTable) / sizeof(kindTable[0]) == lastKind - firstKind + 1;
}
static_assert(kindTableInOrder(), "kindTable needs one row per kind, in kind order");

// Every kind outside 2..15 is set up as kind 4 but keeps its own number.
const KindRow& kindRow(int kind) {
    if (kind < firstKind || kind > lastKind) {
        kind = 4;
    }
    return kindTable[kind - firstKind];
}

// Value, weapons, fire pacing, blast radius, silhouette and heading by kind.
// Holders are created in chain order, main chain before sub.
void setUpKind(Enemy* n, int kind, bool easy) {
    const KindRow& row = kindRow(kind);
    n->value = row.value;
    // The second main holder is looked at only when the first exists, so a row must fill main[0]
    // before main[1].
    if (row.main[0].slots != 0) {
        n->mainWeapon = makeHolder(row.main[0].slots, row.main[0].type);
        if (row.main[1].slots != 0) {
            n->mainWeapon->next = makeHolder(row.main[1].slots, row.main[1].type);
        }
    }
    if (row.sub.slots != 0) {
        n->subWeapon = makeHolder(row.sub.slots, row.sub.type);
    }
    n->fireInterval = easy ? row.fireIntervalEasy : row.fireInterval;
    if (kind == 11 || kind == 12) {
        // Other kinds keep the 60 set by Machine().
        n->blastRadius = 320; // both boss forms
    }
    n->shape = row.shape;
    n->scale = row.scale;
    if (kind == 2 || kind == 3) {
        n->heading = 270.0f; // the difficulty targets
    } else if (kind >= 13 && kind <= 15) {
        n->heading = 0.0f; // ground targets and the turret
    }
}

} // namespace

// Air units recurse to the tail and are appended there; ground units go directly behind the node
// this is called on. Called on the head, that keeps ground units in front, which the ground pass
// of drawChain() relies on. theGame->player must exist, as its position is read for the heading.
// The list owns the new machine, so the caller must not delete the returned pointer.
Enemy* Enemy::spawn(Machine* target, int kind, int flags, int team, float x, float y, float z,
                    float speed, float turnRate, int lead, int hp, int objective) {
    const bool ground = (flags & 32) != 0;
    if (nextEnemy != nullptr && !ground) {
        return nextEnemy->spawn(target, kind, flags, team, x, y, z, speed, turnRate, lead, hp,
                                objective);
    }
    Enemy* const after = nextEnemy;
    Enemy* n = new Enemy();
    nextEnemy = n;

    n->target = target;
    n->kind = kind;
    n->flags = flags;
    n->team = team;
    n->position[0] = x;
    n->position[1] = y;
    n->position[2] = z;
    n->velocity[0] = 0.0f;
    n->velocity[1] = 0.0f;
    n->velocity[2] = 0.0f;
    n->cruiseSpeed = speed;
    n->speed = speed;
    n->maxSpeed = speed + 5.0f;
    n->maxTurnRate = turnRate;
    n->lead = lead;
    n->maxHp = hp;
    n->hp = hp;

    const Player* player = theGame->player;
    // Faces the player at first: a player 100 units away along +y gives 90 degrees. Team 0 and
    // some kinds replace this value below.
    n->heading = atan2F(player->position[1] - y, player->position[0] - x) * radToDeg;
    if (team == 0) {
        n->heading = 90.0f;
    }
    n->refreshDirection();
    n->aiHold = 0;
    n->objective = objective != 0;

    // Has to come before the elite branch, which overwrites the row's scale, and before the weapon
    // loops, which need the holders to exist. Difficulty bit 2 selects the EASY fire column.
    setUpKind(n, kind, (theGame->difficulty & 2) != 0);

    if (ground) {
        greyGroundCellAt(x, y);
        // A ground unit idles at 0 and can back up: spawned with speed 3, it is driven between -3
        // and 3. The extra 5 added to maxSpeed above is dropped.
        n->maxSpeed = speed;
        n->cruiseSpeed = 0.0f;
        n->minSpeed = -speed;
    }

    if (flags & 2) {
        const float line[4] = {1.0f, 0.7f, 0.6f, 1.0f};
        const float fill[4] = {0.5f, 0.25f, 0.2f, 1.0f};
        setColours(n, line, fill);
        n->scale = 1.4f;
    } else if (kind == 13 || kind == 14) {
        const float line[4] = {0.5f, 0.4f, 0.35f, 1.0f};
        const float fill[4] = {0.3f, 0.2f, 0.2f, 1.0f};
        setColours(n, line, fill);
    } else if (kind == 15) {
        const float line[4] = {0.3f, 0.2f, 0.1f, 1.0f};
        const float fill[4] = {0.5f, 0.4f, 0.35f, 1.0f};
        setColours(n, line, fill);
    }
    if (team == 0) {
        swapRedBlue(n->lineColour);
        swapRedBlue(n->fillColour);
    }

    for (BulletHolder* h = n->mainWeapon; h != nullptr; h = h->next) {
        // Repair shots must reach the turret's own side.
        const int holderTeam = h->bulletType == 10 ? (team == 0 ? 1 : 0) : team;
        placeHolder(h, n, holderTeam, x, y, z);
    }
    for (BulletHolder* h = n->subWeapon; h != nullptr; h = h->next) {
        placeHolder(h, n, team, x, y, z);
    }
    n->activeWeapon = n->mainWeapon;

    // Needs the final shape and scale, which are baked into the vertices, and hp and maxHp, which
    // set the gauge. The collision radius follows the same scale: an elite of kind 4 gets 40 * 1.4
    // = 56.
    n->rebuildModel();
    n->radius = kindRow(kind).radius * n->scale;
    if (!ground) {
        // KEY_DOWN brakes shape 1 to half its top speed at the lowest: speed 5 gives maxSpeed 10
        // and minSpeed 5.
        n->minSpeed = n->shape == 1 ? n->maxSpeed * 0.5f : 0.0f;
    }

    n->prevEnemy = this;
    // For an air spawn, after is null and the constructor's null links already end both chains.
    // next and nextEnemy must agree, since drawing and counting follow next while updating and
    // removal follow nextEnemy.
    if (ground && after != nullptr) {
        after->prevEnemy = n;
        n->nextEnemy = after;
        n->next = after;
    }
    next = n;
    return n;
}

// Recursion comes before update(), so the last machine updates first and stack depth grows with
// the list. The node in front does the deleting, so no node is freed while its own update runs.
// One node is dropped per step: of two dead neighbours, the second stays until the next walk.
void Enemy::updateEnemies() {
    if (nextEnemy != nullptr && nextEnemy->kind == 0) {
        removeNext();
    }
    if (nextEnemy != nullptr) {
        nextEnemy->updateEnemies();
    }
    update();
    Game* g = theGame;
    if (g->state == GameClear && !wrecked && team != g->player->team) {
        hp = 0;
        takeHit(nullptr);
    } else if ((g->difficulty != 0 || g->stagePhase > 1) && !wrecked && (kind == 2 || kind == 3)) {
        // With no choice made by the time stagePhase passes 1, the difficulty becomes 2, which
        // spawn() reads as EASY. Both difficulty targets are then brought down, the chosen one
        // included.
        if (g->difficulty == 0) {
            g->difficulty = 2;
        }
        hp = 0;
        takeHit(nullptr);
    }
}

// Must be called on the node in front of the one to delete. Both chains are bridged past the
// victim before the delete, so neither runs through freed memory.
void Enemy::removeNext() {
    Enemy* v = nextEnemy;
    if (v == nullptr) {
        return;
    }
    Enemy* a = v->nextEnemy;
    nextEnemy = a;
    if (a != nullptr) {
        a->prevEnemy = this;
    }
    next = nextEnemy;
    v->nextEnemy = nullptr;
    v->prevEnemy = nullptr;
    v->next = nullptr;
    delete v;
}

// Deletes from the tail forward. This node itself survives with both chains ended, so it can take
// new spawns.
void Enemy::destroyEnemies() {
    Enemy* v = nextEnemy;
    if (v == nullptr) {
        return;
    }
    if (v->nextEnemy != nullptr) {
        v->destroyEnemies();
    }
    v->nextEnemy = nullptr;
    v->prevEnemy = nullptr;
    v->next = nullptr;
    delete v;
    nextEnemy = nullptr;
    next = nullptr;
}

void Enemy::clearObjectives() {
    for (Enemy* e = this; e != nullptr; e = e->nextEnemy) {
        e->objective = false;
    }
}

// Counting starts at this machine and follows next, so the result depends on where the chain is
// entered.
int Machine::countTeam(int t) {
    int n = 0;
    for (Machine* m = this; m != nullptr; m = m->next) {
        if (m->kind != 0 && !m->wrecked && m->team == t) {
            n += 1;
        }
    }
    return n;
}

int Machine::countObjectives() {
    int n = 0;
    for (Machine* m = this; m != nullptr; m = m->next) {
        // Goes by the flag alone: a wreck whose objective is still set counts until it leaves the
        // chain or the flag is cleared.
        if (m->objective) {
            n += 1;
        }
    }
    return n;
}

// Holders carry their own team number, so both weapon chains are rewritten with the machine. The
// colours chosen at spawn stay.
void Machine::setTeam(int t) {
    team = t;
    for (BulletHolder* h = mainWeapon; h != nullptr; h = h->next) {
        h->team = t;
    }
    for (BulletHolder* h = subWeapon; h != nullptr; h = h->next) {
        h->team = t;
    }
}
