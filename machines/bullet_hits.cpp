// The machine side of a gun's bullets: the targets a holder picks, its
// bullets homing in on them and hitting them, and the score and fuel for a
// kill. They read the machine chain and the player's fuel, so they live with
// the machines; the rest of BulletHolder (kinds, volleys, models, drawing) is
// in projectiles/bullet.cpp and names a Machine only as a pointer.
#include <cmath>

#include "core/game.h"
#include "machines/machine.h"
#include "machines/player.h"
#include "projectiles/bullet.h"

Machine* BulletHolder::acquireTarget(bool anyOther) {
    Machine* result = nullptr;
    float best = 2500.0f;
    for (Machine* m = theGame ? static_cast<Machine*>(theGame->player) : nullptr; m; m = m->next) {
        if (m->kind == 0 || m->kind == 2 || m->kind == 3 || m->wrecked) continue;
        if (m->team == team && team != 2) continue;
        float ox = m->position[0] - position[0];
        float oy = m->position[1] - position[1];
        float d = planarDistance(position, m->position[0], m->position[1]);
        float f = direction[0] * ox + direction[1] * oy;
        float l = direction[0] * oy - direction[1] * ox;
        if (anyOther && m != owner) {
            result = m;
        } else if (f > 200.0f && absF(f) > 2.0f * absF(l) && d < best) {
            result = m;
            best = d;
        }
    }
    return result;
}

void BulletHolder::update() {
    if (next) next->update();
    refreshDirection();
    if (cooldown != 0) cooldown--;
    if (heat != 0) {
        int twice = 2 * heat < 1000 ? 2 * heat : 1000;
        heat -= twice / 200 + 1;
        if (heat < 0) heat = 0;
    }
    Machine* first = theGame ? static_cast<Machine*>(theGame->player) : nullptr;
    for (int i = 0; i < slotCount; i++) {
        Bullet* b = &bullets[i];
        if (!b->active) continue;
        moveBullet(b);
        if (Machine* t = b->target) {
            float dx = t->position[0] - b->position[0];
            float dy = t->position[1] - b->position[1];
            if (b->direction[0] * dx + b->direction[1] * dy > 0.0f) t->missileAlert = true;
        }
        // A bullet that has just spent its last frame is still tested, and it
        // keeps going after a hit so that overlapping machines all take it.
        for (Machine* m = first; m; m = m->next) {
            if (m == owner || m->wrecked || m->kind == 0) continue;
            if (m->team == team && team != 2) continue;
            if (!hitTest(b, m, b->speed)) continue;
            m->takeHit(b);
            if (m->wrecked && owner && owner->team == 0) awardKill(m);
        }
    }
}

void BulletHolder::awardKill(const Machine* victim) {
    Player* player = theGame->player;
    bool byPlayer = owner->kind == 1;
    if (byPlayer) {
        float share = static_cast<float>(player->fuel) / static_cast<float>(player->maxFuel);
        theGame->score += 10 * toInt(share * static_cast<float>(victim->value) + 5.0f);
    } else {
        theGame->score += 10 * toInt(static_cast<float>(victim->value) * 0.6f);
    }
    bool easy = (theGame->difficulty & 2) != 0;
    if (byPlayer || easy) {
        int t = (victim->kind == 13 || victim->kind == 14) ? 2 : 5;
        if (easy) t *= 2;
        int target = player->fuelTarget + 60 * t;
        player->fuelTarget = target < player->maxFuel ? target : player->maxFuel;
    }
}

void BulletHolder::moveBullet(Bullet* b) {
    float k = static_cast<float>(b->lifeLeft) / static_cast<float>(b->life);
    if (b->turnRate != 0.0f) {
        // A missile rests in its first frame and reaches full speed after
        // 30 % of its life.
        float e = k > 0.7f ? (1.0f - k) * 3.3333333f : 1.0f;
        if (Machine* t = b->target) {
            if (e > 0.0f) {
                float d = planarDistance(b->position, t->position[0], t->position[1]);
                float tau = d / (b->speed * e);
                float qx = t->position[0] + t->velocity[0] * tau;
                float qy = t->position[1] + t->velocity[1] * tau;
                float c = b->direction[0] * (qy - b->position[1]) -
                          b->direction[1] * (qx - b->position[0]);
                float r = t->radius + b->radius;
                if (c > r)
                    b->heading += b->turnRate * e * k;
                else if (c < -r)
                    b->heading -= b->turnRate * e * k;
            }
            b->refreshDirection();
            // A wreck stays in the chain for 120 frames, so dropping it here
            // keeps the pointer from outliving its machine.
            if (t->wrecked) b->target = nullptr;
        }
        for (int i = 0; i < 3; i++)
            b->velocity[i] = b->direction[i] * b->speed * e;
    }
    b->refreshDirection();
    for (int i = 0; i < 3; i++)
        b->position[i] += b->velocity[i];
    b->lifeLeft -= 1;
    if (b->lifeLeft <= 0) b->active = 0;
}

bool BulletHolder::hitTest(const Bullet* b, const Machine* m, float reach) const {
    float r = b->radius + m->radius;
    float ox = m->position[0] - b->position[0];
    float oy = m->position[1] - b->position[1];
    if (reach == 0.0f) return planarDistance(b->position, m->position[0], m->position[1]) < r;
    float f = b->direction[0] * ox + b->direction[1] * oy;
    float l = b->direction[0] * oy - b->direction[1] * ox;
    return -r <= f && f <= reach + r && absF(l) < r;
}
