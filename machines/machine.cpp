/*
 * Flies a machine for one frame from the key bits in controls, by the same rules for the player
 * and the enemies. update() steers first, then carries the weapon holders to the new position,
 * runs weapons, pickups and particles, and handles the hit, shield, repair and blast timers last.
 * steer() turns the keys into speed, turn rate and position and calls the weapons' fire().
 * Momentum between frames lives in speed and turnRate, while velocity is rebuilt from zero on each
 * call.
 */
#include "machines/machine.h"

#include "audio/sound_bank.h"
#include "core/camera.h"
#include "core/game.h"
#include "machines/enemy.h"
#include "machines/player.h"
#include "projectiles/bullet.h"
#include "projectiles/particle.h"

float approach(float v, float t, float s) {
    if (t > v) {
        float n = v + s;
        return n < t ? n : t;
    }
    float n = v - s;
    return n > t ? n : t;
}

Machine::Machine()
    : outline{}, shape(0), flags(0), scale(1.0f), repairFrames(0),
      activeWeapon(nullptr), lineColour{0.9f, 0.94f, 1.0f, 1.0f}, fillColour{0.4f, 0.4f, 0.4f,
                                                                             1.0f},
      objective(false), mainWeapon(nullptr), subWeapon(nullptr), next(nullptr), kind(1), wrecked(0),
      team(0), particles(nullptr), gaugeVertices{}, gaugeColours{}, value(0), hovering(false),
      missileAlert(false), shieldFrames(0), speed(5.0f), maxSpeed(10.0f), cruiseSpeed(5.0f),
      minSpeed(0.0f), turnRate(0.0f), maxTurnRate(2.0f), hp(500), maxHp(500), damageFactor(1.0f),
      hitFrames(0), blastFrames(0), blastRadius(60), controls(0), fireCounter(0), firing(false) {
    heading = 90.0f;
    refreshDirection();
    radius = 20.0f;
    particles = ParticlePool::acquire();
    // Runs last because it reads shape, scale, hp and maxHp. Enemy::spawn() calls it again, since
    // an enemy gets its own values after construction.
    rebuildModel();
}

Machine::~Machine() {
    // activeWeapon is left out because it points into the main chain; deleting it too would free a
    // holder twice.
    delete mainWeapon;
    delete subWeapon;
    ParticlePool::release(particles);
}

void Machine::update() {
    if (kind == 0) {
        return;
    }
    // Shape 4 without a weapon, as in kinds 13 and 14, stays where it was spawned. The armed kind
    // 15 has the same shape but does steer.
    if (!(shape == 4 && mainWeapon == nullptr)) {
        steer();
    }
    // Placed between steer() and the holders' update(), which would otherwise run with the
    // position from before this frame's move.
    for (BulletHolder* h = mainWeapon; h != nullptr; h = h->next) {
        h->heading = heading;
        h->position[0] = position[0];
        h->position[1] = position[1];
        h->position[2] = position[2];
    }
    if (mainWeapon != nullptr) {
        mainWeapon->update();
    }
    for (BulletHolder* h = subWeapon; h != nullptr; h = h->next) {
        h->heading = heading;
        h->position[0] = position[0];
        h->position[1] = position[1];
        h->position[2] = position[2];
    }
    if (subWeapon != nullptr) {
        subWeapon->update();
    }
    collectItems();
    Camera* camera = theGame->camera;
    // The same view radius that drawChain() culls by: 960 world units at zoom 1, 480 at zoom 2.
    // particles->update() stays outside the test, so particles already emitted keep running out of
    // view.
    if (planarDistance(camera->position, position[0], position[1]) < 960.0f / camera->zoom) {
        emitDamageEffects();
    }
    particles->update();
    if (hitFrames != 0) {
        hitFrames -= 1;
        // hitFrames doubles as a wreck's remaining lifetime. The test sits inside the countdown,
        // so a wreck needs hitFrames above 0 to reach kind 0 here, the state in which
        // updateEnemies() deletes an enemy.
        if (hitFrames == 0 && wrecked == 1) {
            kind = 0;
        }
    }
    if (shieldFrames != 0) {
        shieldFrames -= 1;
    }
    // Recovery waits until hitFrames is below 48; a factor of 0.5 is then back at 1 after about
    // five frames.
    if (hitFrames < 48) {
        damageFactor = minF(damageFactor + 0.1f, 1.0f);
    }
    if (repairFrames != 0) {
        repairStep();
    }
    if (blastFrames != 0) {
        blastStep();
    }
}

namespace {

// velocity += dir(angle) * amount, angle in degrees
void addAlong(float velocity[3], float angle, float amount) {
    float a = angle * degToRad;
    velocity[0] += cosF(a) * amount;
    velocity[1] += sinF(a) * amount;
}

} // namespace

void Machine::steer() {
    // All movement below uses the heading from before this frame's turn, so a new turnRate bends
    // the path from the next frame on.
    const float h = heading;
    const bool hover = hovering;
    const int c = controls;
    const bool fireAllowed = theGame->state == Playing && shieldFrames == 0;

    velocity[0] = 0.0f;
    velocity[1] = 0.0f;
    velocity[2] = 0.0f;

    if (c & KEY_LEFT) {
        if (!hover) {
            if (shape == 0) {
                // Shape 0 also slides sideways while turning: at speed 5 it moves 5 ahead and 5
                // left, about 7.1 in all.
                addAlong(velocity, h + 90.0f, speed);
            }
            // Undoing an opposite turn is five times quicker than building one up: from -2 to 2
            // takes 2 frames to reach 0 and about 10 more to the limit.
            float step = turnRate < 0.0f ? 1.0f : 0.2f;
            turnRate = minF(turnRate + step, maxTurnRate);
        } else {
            speed = approach(speed, cruiseSpeed, 0.2f);
            addAlong(velocity, h + 90.0f, speed);
        }
    }
    if (c & KEY_RIGHT) {
        if (!hover) {
            if (shape == 0) {
                addAlong(velocity, h - 90.0f, speed);
            }
            float step = turnRate > 0.0f ? 1.0f : 0.2f;
            float t = turnRate - step;
            turnRate = t > -maxTurnRate ? t : -maxTurnRate;
        } else {
            speed = approach(speed, cruiseSpeed, 0.2f);
            addAlong(velocity, h + 90.0f, -speed);
        }
    }
    if (c & KEY_UP) {
        if (!hover) {
            speed = approach(speed, maxSpeed, 0.2f);
        } else {
            speed = approach(speed, cruiseSpeed, 0.2f);
            addAlong(velocity, h, speed);
        }
    }
    if (c & KEY_DOWN) {
        if (!hover) {
            speed = approach(speed, minSpeed, 0.2f);
        } else {
            speed = approach(speed, cruiseSpeed, 0.2f);
            addAlong(velocity, h, -speed);
        }
    }
    const bool turning = (c & (KEY_LEFT | KEY_RIGHT)) != 0;
    if ((c & (KEY_UP | KEY_DOWN)) == 0) {
        if (!hover) {
            speed = approach(speed, cruiseSpeed, 1.0f);
        } else if (!turning) {
            speed = approach(speed, 0.0f, 1.0f);
        }
    }
    if (!turning) {
        turnRate = approach(turnRate, 0.0f, 1.0f);
    }
    if (!hover) {
        addAlong(velocity, h, speed);
    }
    heading = h + turnRate;
    refreshDirection();
    position[0] += velocity[0];
    position[1] += velocity[1];
    position[2] += velocity[2];

    if (c & KEY_Z) {
        bool shoot = true;
        if (kind == 1) {
            // While the key is held, the player uses the first main holder for 45 frames, pauses
            // for 15, then uses the second until release resets the counter. Without a second
            // holder activeWeapon becomes null, which the check before firing catches.
            if (fireCounter < 45) {
                fireCounter += 1;
                activeWeapon = mainWeapon;
            } else if (fireCounter < 60) {
                fireCounter += 1;
                shoot = false;
            } else {
                activeWeapon = mainWeapon != nullptr ? mainWeapon->next : nullptr;
            }
        } else {
            // The cast relies on kind: a machine that gets here with a kind other than 1 must be
            // an Enemy. With fireInterval 30, the first shot can come on the 31st held frame.
            Enemy* self = static_cast<Enemy*>(this);
            if (fireCounter < self->fireInterval) {
                fireCounter += 1;
                shoot = false;
            }
        }
        if (shoot && fireAllowed && activeWeapon != nullptr) {
            // fire() is called on each frame that passes the checks, so without this test the
            // sound would restart on every one of them.
            if (activeWeapon->cooldown == 0) {
                int effect = activeWeapon->bulletType == 8 ? SoundCan : SoundShot;
                const float side[2] = {theGame->camera->direction[0],
                                       theGame->camera->direction[1]};
                theGame->sounds->effects[effect].playAt(side, position, theGame->player->position);
            }
            activeWeapon->fire();
            if (subWeapon != nullptr) {
                subWeapon->fire();
            }
            firing = true;
        }
    } else {
        fireCounter = 0;
        firing = false;
    }

    if ((c & KEY_X) && subWeapon != nullptr) {
        subWeapon->fire();
    }
}
