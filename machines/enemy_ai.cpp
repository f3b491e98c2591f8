// The enemy pilot: aim with lead, fire near the nose, break away from a
// pursuer, dodge an oncoming shooter, pace the heavy kinds, and keep allies
// up with the player. Also the nearest-hostile choice used by the overlay.
#include "core/game.h"
#include "machines/enemy.h"
#include "machines/player.h"
#include "projectiles/bullet.h"

namespace {

constexpr int kLeft = KEY_LEFT;
constexpr int kUp = KEY_UP;
constexpr int kRight = KEY_RIGHT;
constexpr int kDown = KEY_DOWN;
constexpr int kFire = KEY_Z;
constexpr int kSubFire = KEY_X;

float dot2(const float a[3], const float b[3]) {
    return a[0] * b[0] + a[1] * b[1];
}

// How far `self` stands to the left of the line `t` flies along.
float offsetFromLine(const Machine* self, const Machine* t) {
    return (self->position[1] - t->position[1]) * t->direction[0] -
           t->direction[1] * (self->position[0] - t->position[0]);
}

} // namespace

void Enemy::think() {
    if (nextEnemy != nullptr) {
        nextEnemy->think();
    }
    if (kind == 0 || wrecked) {
        controls = 0;
        releaseDeadTarget();
        return;
    }
    Game* const g = theGame;
    // In the opening phases an enemy wakes only once it has been hit.
    if (g->stagePhase <= 1 && hp == maxHp) {
        releaseDeadTarget();
        return;
    }
    const bool easy = (g->difficulty & 2) != 0;
    if (activeWeapon != nullptr) {
        target = findTarget();
    }
    Machine* const t = target;
    const float* const dir = direction;

    float px, py;
    if (t == nullptr) {
        px = position[0] + dir[0];
        py = position[1] + dir[1];
    } else if (activeWeapon == nullptr) {
        px = t->position[0];
        py = t->position[1];
    } else {
        // Flight time of a shot to the target, in frames. A holder whose shots
        // do not move gives no flight time rather than dividing by zero.
        const float shotSpeed = activeWeapon->prototype.speed;
        const float distance = planarDistance(position, t->position[0], t->position[1]);
        const float flight = shotSpeed != 0.0f ? distance / shotSpeed : 0.0f;
        const float tau = flight + static_cast<float>(lead);
        px = t->position[0] + t->velocity[0] * tau;
        py = t->position[1] + t->velocity[1] * tau;
    }
    const float dx = px - position[0];
    const float dy = py - position[1];
    const float f = dx * dir[0] + dy * dir[1];
    const float s = dy * dir[0] - dx * dir[1]; // > 0: aim point to the left

    if (hitFrames != 0) {
        aiHold = 0;
    }

    int c = controls;
    if (aiHold != 0) {
        aiHold -= 1;
    } else {
        if (f <= 0.0f && maxSpeed > 0.0f && t != nullptr && dot2(t->direction, dir) >= 0.0f) {
            // Break away from a pursuer flying the same way.
            c &= ~(kLeft | kUp | kRight | kFire | kSubFire);
            const float k = t->direction[0] * dir[1] - t->direction[1] * dir[0];
            c |= k > 0.0f ? kLeft : kRight;
            if (flags & 2) {
                if (absF(f) > absF(s)) {
                    activeWeapon = mainWeapon != nullptr ? mainWeapon->next : nullptr;
                    c |= kFire;
                } else {
                    activeWeapon = mainWeapon;
                }
                if (absF(k) < 0.6f) {
                    c |= kUp;
                } else if (g->player->controls & kUp) {
                    c &= ~kUp;
                } else {
                    c |= kUp;
                }
                if (absF(f) < 1.5f * absF(s) && absF(f) < 1500.0f) {
                    c |= kUp;
                    if (absF(f) < 900.0f && absF(k) < 0.5f) {
                        c &= ~(kLeft | kRight);
                    }
                }
            } else if (flags & 8) {
                c &= ~(kUp | kDown);
            } else if (-100.0f < f && f < 0.0f) {
                c |= kUp;
            } else {
                c &= ~kUp;
            }
            aiHold = 24;
        } else {
            c = pursue(c, t, f, s, px, py, easy);
        }
        // Boss and turret weapons.
        if (kind == 11 || kind == 12) {
            if (f < 0.0f) {
                c |= kFire;
                activeWeapon = mainWeapon != nullptr ? mainWeapon->next : nullptr;
            } else {
                activeWeapon = mainWeapon;
            }
        } else if (kind == 15) {
            c |= kFire;
        }
    }

    if (team == 0) {
        const Player* p = g->player;
        if (g->stagePhase <= 1) {
            c = kDown;
        } else if (dot2(dir, p->direction) > 0.0f) {
            const float ahead =
                dir[0] * (p->position[0] - position[0]) + dir[1] * (p->position[1] - position[1]);
            if (ahead > 1200.0f) {
                c |= kUp;
            }
        }
    }
    controls = c;
    releaseDeadTarget();
}

// A target that died this frame is freed by the next list update; let go of
// it so an enemy that keeps its target never reads a freed machine.
void Enemy::releaseDeadTarget() {
    if (target != nullptr && target->kind == 0) {
        target = nullptr;
    }
}

int Enemy::pursue(int c, Machine* t, float f, float s, float px, float py, bool easy) {
    c &= ~(kLeft | kUp | kRight | kDown);
    if (kind == 4 && (c & kFire)) {
        aiHold = 30; // keeps flying straight while it fires
    } else if (s > 10.0f) {
        c |= kLeft;
    } else if (s < -10.0f) {
        c |= kRight;
    } else {
        aiHold = 30;
    }

    const float side = absF(s);
    if (side < 40.0f) {
        c |= kFire;
    } else if (side >= 80.0f && (c & kFire) && firing) {
        // The aim drifted off the nose after a shot: let go of fire.
        c &= ~kFire;
        if (kind == 8 || kind == 9 || (kind == 11 && activeWeapon == mainWeapon)) {
            c &= ~(kLeft | kRight);
            aiHold = easy ? 120 : 90;
        } else if (kind == 12 && activeWeapon == mainWeapon && mainWeapon != nullptr) {
            c &= ~(kLeft | kRight);
            const int n = mainWeapon->burstCount;
            int hold = n % 3 != 0 ? 6 : (n == 3 ? 60 : 120);
            if (easy) {
                hold = toInt(static_cast<float>(hold) * 1.5f);
            }
            aiHold = hold;
        }
    }
    if (kind != 7 && (c & kFire)) {
        c &= ~(kLeft | kRight);
    }
    if (f < -400.0f) {
        // Aim point far behind: hard turn towards it.
        c &= ~(kLeft | kUp | kRight);
        c |= s > 0.0f ? kLeft : kRight;
        aiHold = 0;
    }

    if (flags & 2) {
        activeWeapon = mainWeapon;
        if (!(c & kFire)) {
            c |= kUp;
        }
    } else if (flags & (4 | 8)) {
        c &= ~(kUp | kDown);
        const int b = (flags & 4) ? theGame->enemies->countObjectives() : 0;
        int w = 13 - b;
        w = w < 0 ? 0 : (w > 4 ? 4 : w);
        lead = toInt(static_cast<float>(w) * 4.5f);
        fireInterval = 8 * b + 24;
        if ((flags & 8) && mainWeapon != nullptr) {
            const int n = mainWeapon->burstCount % 3;
            lead = toInt(static_cast<float>(3 - n) * (static_cast<float>(lead) / 3.0f));
        }
        if (easy) {
            fireInterval = toInt(static_cast<float>(8 * b + 24) * 3.0f);
        }
        if (t != nullptr) {
            if (planarDistance(position, t->position[0], t->position[1]) < 150.0f) {
                fireInterval = 0;
                aiHold = 0;
            }
            if (offsetFromLine(this, t) < -0.4f) {
                c |= kUp;
            }
        }
    }

    if (kind == 5 && (c & kFire)) {
        if (planarDistance(position, px, py) < 1200.0f) {
            c |= kDown;
        } else {
            c &= ~(kDown | kFire);
        }
    }

    if (t != nullptr) {
        const float h = offsetFromLine(this, t);
        const bool headOn = dot2(t->direction, direction) < 0.0f;
        if (headOn && (t->controls & kFire) && absF(h) < 40.0f) {
            // Dodge across the line of an oncoming shooter.
            if (shape == 0 || shape == 1) {
                c |= h > 0.0f ? kRight : kLeft;
                if (shape == 0) {
                    hovering = true;
                }
            }
        } else if (shape == 1 && headOn && f < 0.0f) {
            c |= kUp; // extend away from a target that passed
        }
    }
    return c;
}

Machine* Machine::findTarget() {
    const Machine* const player = theGame->player;
    Machine* best = nullptr;
    float bestW = 0.0f;
    for (Machine* c = theGame->player; c != nullptr; c = c->next) {
        if (c->kind == 0 || c->shape == 4 || c->wrecked || c->kind == 2 || c->kind == 3) {
            continue;
        }
        if (c->team == team && team != 2) {
            continue;
        }
        if (c->team == 2 && this != player) {
            continue;
        }
        float w = planarDistance(position, c->position[0], c->position[1]);
        if (c->flags & 1) {
            w *= 3.0f;
        }
        if (w > 0.0f && (best == nullptr || w < bestW)) {
            best = c;
            bestW = w;
        }
    }
    return best;
}
