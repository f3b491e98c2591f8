/*
 * Folds the game's state into one running 64-bit value. foldFrame walks the game's counters, the
 * random generator, the camera, the machines with their weapons and particles, the items and the
 * field, and passes each value to mix. The value carries over from frame to frame, so a difference
 * in one frame also marks the digests after it. The order and width of the folds are part of the
 * result: moving, adding or widening one changes the digest of an unchanged game.
 */
#include "shell/world_digest.h"

#include <cstring>
#include <initializer_list>

#include "core/camera.h"
#include "core/game.h"
#include "machines/enemy.h"
#include "machines/player.h"
#include "projectiles/bullet.h"
#include "projectiles/item.h"
#include "projectiles/particle.h"
#include "world/field.h"

namespace {
constexpr uint64_t kPrime = 1099511628211ull;
}

// FNV-1a over 8-byte words: fast enough to fold the field's 120 kB map
// every frame.
void WorldDigest::mix(const void* data, unsigned long bytes) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint64_t h = value;
    // Copying with memcpy makes any alignment of the data fine. The word is taken in the machine's
    // own byte order, so the digest depends on that order.
    while (bytes >= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * kPrime;
        p += 8;
        bytes -= 8;
    }
    // What is left after the whole words goes in byte by byte. A mixInt is one word step, a lone
    // float four byte steps, and three floats (12 bytes) one word and four bytes, so splitting a
    // mixFloats call changes the result.
    while (bytes > 0) {
        h = (h ^ *p) * kPrime;
        ++p;
        --bytes;
    }
    value = h;
}

void WorldDigest::foldFrame(const Game& g) {
    mixInt(g.state);
    mixInt(g.stateFrames);
    mixInt(g.playFrames);
    mixInt(g.score);
    mixInt(g.difficulty);
    mixInt(g.allyLost);
    mixInt(g.stagePhase);
    mixInt(g.stageWaitKills);
    mixInt(g.stageKillThreshold);
    mixInt(g.keys);
    // With the generator's state folded in, one extra or missing random draw shows at once, even
    // before it has moved anything.
    mixInt(sharedRandom.x);
    mixInt(sharedRandom.y);
    mixInt(sharedRandom.z);
    mixInt(sharedRandom.w);

    if (g.camera) {
        mixFloats(g.camera->position, 3);
        mixFloat(g.camera->heading);
        mixFloat(g.camera->zoom);
    }

    for (const Machine* m = g.player; m; m = m->next) {
        mixFloats(m->position, 3);
        mixFloats(m->velocity, 3);
        mixFloat(m->heading);
        mixFloat(m->radius);
        mixInt(m->shape);
        mixInt(m->flags);
        mixFloat(m->scale);
        mixInt(m->repairFrames);
        mixFloats(m->lineColour, 4);
        mixFloats(m->fillColour, 4);
        mixInt(m->objective);
        mixInt(m->kind);
        mixInt(m->wrecked);
        mixInt(m->team);
        mixInt(m->value);
        mixInt(m->hovering);
        mixInt(m->missileAlert);
        mixInt(m->shieldFrames);
        mixFloat(m->speed);
        mixFloat(m->maxSpeed);
        mixFloat(m->cruiseSpeed);
        mixFloat(m->minSpeed);
        mixFloat(m->turnRate);
        mixFloat(m->maxTurnRate);
        mixInt(m->hp);
        mixInt(m->maxHp);
        mixFloat(m->damageFactor);
        mixInt(m->hitFrames);
        mixInt(m->blastFrames);
        mixInt(m->blastRadius);
        mixInt(m->controls);
        mixInt(m->fireCounter);
        mixInt(m->firing);
        // The kind, or being the head of the chain, decides which derived type the cast may
        // assume; a new machine type needs its own branch here.
        if (m->kind == 1 || m == g.player) {
            const Player* p = static_cast<const Player*>(m);
            mixInt(p->fuel);
            mixInt(p->fuelTarget);
            mixInt(p->lastHitPower);
        } else {
            const Enemy* e = static_cast<const Enemy*>(m);
            mixInt(e->aiHold);
            mixInt(e->lead);
            mixInt(e->fireInterval);
        }
        for (const BulletHolder* chain : {m->mainWeapon, m->subWeapon}) {
            for (const BulletHolder* h = chain; h; h = h->next) {
                mixInt(h->bulletType);
                mixInt(h->team);
                mixInt(h->cooldown);
                mixInt(h->burstCount);
                mixInt(h->heat);
                for (int i = 0; i < h->slotCount; ++i) {
                    const Bullet& b = h->bullets[i];
                    if (!b.active) continue;
                    // Free slots are skipped, so leftovers of dead bullets don't count. The slot
                    // number is folded instead, so the same bullet in another slot gives another
                    // digest.
                    mixInt(i);
                    mixFloats(b.position, 3);
                    mixFloat(b.heading);
                    mixInt(b.lifeLeft);
                    mixInt(b.power);
                }
            }
        }
        if (m->particles) {
            const ParticlePool* pool = m->particles;
            mixInt(pool->cursor);
            for (int i = 0; i < ParticlePool::kSlots; ++i) {
                const Particle& p = pool->slots[i];
                if (p.lifeLeft == 0) continue;
                mixInt(i);
                // A particle's z is always 0 and no longer stored; the digest
                // still takes three components of each, as it always has.
                const float position[3] = {p.position[0], p.position[1], 0.0f};
                const float velocity[3] = {p.velocity[0], p.velocity[1], 0.0f};
                mixFloats(position, 3);
                mixFloats(velocity, 3);
                mixInt(p.lifeLeft);
            }
        }
    }

    for (const Item* it = g.items; it; it = it->next) {
        mixInt(it->active);
        mixFloats(it->position, 3);
    }

    if (g.field && g.field->mapColours) {
        // The cast comes first so that the whole product, four bytes to a map cell, is computed in
        // the wide type.
        mix(g.field->mapColours,
            static_cast<unsigned long>(g.field->mapColumns) * g.field->mapRows * 4);
        mixFloats(g.field->windowPositions, g.field->windowColumns * g.field->windowRows * 3);
    }
}
