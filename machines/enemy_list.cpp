// The enemy list: spawning by kind, the per-frame list walk with its
// end-of-game sweeps, removal, and the machine chain queries.
#include <cmath>

#include "machines/enemy.h"
#include "machines/player.h"
#include "projectiles/bullet.h"
#include "shell/game.h"
#include "world/field.h"

_Enemy::_Enemy()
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

_BulletHolder* makeHolder(int slots, int type) {
    _BulletHolder* h = new _BulletHolder(slots);
    h->setBulletType(type);
    return h;
}

void setColours(_Machine* m, const float line[4], const float fill[4]) {
    for (int i = 0; i < 4; i++) {
        m->lineColour[i] = line[i];
        m->fillColour[i] = fill[i];
    }
}

void swapRedBlue(float colour[4]) {
    const float r = colour[0];
    colour[0] = colour[2];
    colour[2] = r;
}

void placeHolder(_BulletHolder* h, _Machine* owner, int team, float x, float y, float z) {
    h->team = team;
    for (int i = 0; i < 4; i++) {
        h->colour[i] = owner->lineColour[i];
    }
    h->position[0] = x;
    h->position[1] = y;
    h->position[2] = z;
    h->owner = owner;
}

// Value, weapons, fire pacing, blast radius, silhouette and heading by kind.
void setUpKind(_Enemy* n, int kind, bool easy) {
    int fireInterval = 30;
    switch (kind) {
    case 2:
    case 3:
        n->value = 50;
        n->shape = 0;
        n->scale = 1.0f;
        n->heading = 270.0f;
        break;
    case 5:
        n->value = 150;
        n->mainWeapon = makeHolder(50, 6);
        n->shape = 0;
        n->scale = 1.0f;
        break;
    case 6:
        n->value = 200;
        n->mainWeapon = makeHolder(1, 3);
        n->subWeapon = makeHolder(1, 5);
        n->shape = 1;
        n->scale = 1.0f;
        break;
    case 7:
        n->value = 500;
        n->mainWeapon = makeHolder(20, 3);
        n->mainWeapon->next = makeHolder(50, 7);
        n->subWeapon = makeHolder(1, 4);
        fireInterval = 18;
        n->shape = 1;
        n->scale = 1.0f;
        break;
    case 8:
        n->value = 1050;
        n->mainWeapon = makeHolder(100, 3);
        fireInterval = easy ? 90 : 60;
        n->shape = 2;
        n->scale = 1.2f;
        break;
    case 9:
        n->value = 200;
        n->mainWeapon = makeHolder(1, 5);
        fireInterval = easy ? 120 : 90;
        n->shape = 2;
        n->scale = 1.2f;
        break;
    case 10:
        n->value = 150;
        n->mainWeapon = makeHolder(50, 6);
        fireInterval = easy ? 90 : 60;
        n->shape = 2;
        n->scale = 1.2f;
        break;
    case 11:
    case 12:
        n->value = kind == 11 ? 750 : 1000;
        n->mainWeapon = makeHolder(50, 8);
        n->mainWeapon->next = makeHolder(100, 9);
        n->subWeapon = makeHolder(kind == 11 ? 2 : 1, 5);
        fireInterval = kind == 11 ? 24 : 18;
        n->blastRadius = 320;
        n->shape = kind == 11 ? 2 : 3;
        n->scale = 2.5f;
        break;
    case 13:
    case 14:
        n->value = 50;
        n->shape = 4;
        n->scale = kind == 13 ? 1.0f : 1.5f;
        n->heading = 0.0f;
        break;
    case 15:
        n->value = 500;
        n->mainWeapon = makeHolder(1, 10);
        fireInterval = 2;
        n->shape = 4;
        n->scale = 1.0f;
        n->heading = 0.0f;
        break;
    default: // kind 4 and every unknown kind
        n->value = 100;
        n->mainWeapon = makeHolder(20, 3);
        n->shape = 1;
        n->scale = 1.0f;
        break;
    }
    n->fireInterval = fireInterval;
}

} // namespace

_Enemy* _Enemy::spawn(_Machine* target, int kind, int flags, int team, float x, float y, float z,
                      float speed, float turnRate, int lead, int hp, int objective) {
    const bool ground = (flags & 32) != 0;
    if (nextEnemy != nullptr && !ground) {
        return nextEnemy->spawn(target, kind, flags, team, x, y, z, speed, turnRate, lead, hp,
                                objective);
    }
    _Enemy* const after = nextEnemy;
    _Enemy* n = new _Enemy();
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

    const _Player* player = theGame->player;
    n->heading = std::atan2(player->position[1] - y, player->position[0] - x) * radToDeg;
    if (team == 0) {
        n->heading = 90.0f;
    }
    n->refreshDirection();
    n->aiHold = 0;
    n->objective = objective != 0;

    setUpKind(n, kind, (theGame->difficulty & 2) != 0);

    if (ground) {
        _Field* field = theGame->field;
        const int cell = field != nullptr ? field->cellIndexAt(x, y) : -1;
        if (cell >= 0) {
            uint8_t* c = field->mapColours + 4 * cell;
            c[0] = 100;
            c[1] = 100;
            c[2] = 100;
            c[3] = 255;
        }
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

    for (_BulletHolder* h = n->mainWeapon; h != nullptr; h = h->next) {
        // Repair shots must reach the turret's own side.
        const int holderTeam = h->bulletType == 10 ? (team == 0 ? 1 : 0) : team;
        placeHolder(h, n, holderTeam, x, y, z);
    }
    for (_BulletHolder* h = n->subWeapon; h != nullptr; h = h->next) {
        placeHolder(h, n, team, x, y, z);
    }
    n->activeWeapon = n->mainWeapon;

    n->rebuildModel();
    n->radius = n->shape == 4 ? 100.0f : 40.0f;
    if (kind == 2 || kind == 3) {
        n->radius = 60.0f;
    }
    n->radius *= n->scale;
    if (!ground) {
        n->minSpeed = n->shape == 1 ? n->maxSpeed * 0.5f : 0.0f;
    }

    n->prevEnemy = this;
    if (ground && after != nullptr) {
        after->prevEnemy = n;
        n->nextEnemy = after;
        n->next = after;
    }
    next = n;
    return n;
}

void _Enemy::updateEnemies() {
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
        if (g->difficulty == 0) {
            g->difficulty = 2;
        }
        hp = 0;
        takeHit(nullptr);
    }
}

void _Enemy::removeNext() {
    _Enemy* v = nextEnemy;
    if (v == nullptr) {
        return;
    }
    _Enemy* a = v->nextEnemy;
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

void _Enemy::destroyEnemies() {
    _Enemy* v = nextEnemy;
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

void _Enemy::clearObjectives() {
    for (_Enemy* e = this; e != nullptr; e = e->nextEnemy) {
        e->objective = false;
    }
}

int _Machine::countTeam(int t) {
    int n = 0;
    for (_Machine* m = this; m != nullptr; m = m->next) {
        if (m->kind != 0 && !m->wrecked && m->team == t) {
            n += 1;
        }
    }
    return n;
}

int _Machine::countObjectives() {
    int n = 0;
    for (_Machine* m = this; m != nullptr; m = m->next) {
        if (m->objective) {
            n += 1;
        }
    }
    return n;
}

void _Machine::setTeam(int t) {
    team = t;
    for (_BulletHolder* h = mainWeapon; h != nullptr; h = h->next) {
        h->team = t;
    }
    for (_BulletHolder* h = subWeapon; h != nullptr; h = h->next) {
        h->team = t;
    }
}
