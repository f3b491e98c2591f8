// The machine side of combat: what a hit and a destruction do, the visible
// damage state, repair, secondary explosions and item pick-up.
#include "audio/sound_bank.h"
#include "core/camera.h"
#include "core/game.h"
#include "machines/enemy.h"
#include "machines/machine.h"
#include "machines/player.h"
#include "projectiles/bullet.h"
#include "projectiles/item.h"
#include "projectiles/particle.h"

namespace {

void playEffect(int id) {
    if (theGame && theGame->sounds) theGame->sounds->effects[id].play(1.0f);
}

} // namespace

// A null bullet deals no damage and makes no sound; it only plays out the result for the present
// hp. blastStep relies on this to set off dummies spawned with hp 0.
void Machine::takeHit(Bullet* bullet) {
    int p = 0;
    if (bullet) {
        p = bullet->power;
        bullet->active = 0;
        // Zero or negative power heals, shield or not: -20 adds 20 hp, capped at maxHp, and queues
        // six repair frames.
        if (p <= 0) {
            hp = hp - p < maxHp ? hp - p : maxHp;
            repairFrames += 6;
        } else if (shieldFrames == 0) {
            // The factor drops only after the damage is taken, further down. With flag 8 and a
            // factor of 1, quick hits of power 20 take 20, 10, then 5. However low it gets, a hit
            // costs at least 1 hp.
            int damage = toInt(damageFactor * static_cast<float>(p));
            hp -= damage > 1 ? damage : 1;
        }
        // Recorded for healing and shielded hits too, not just for those that cost hp.
        if (kind == 1 && this == static_cast<Machine*>(theGame->player))
            theGame->player->lastHitPower = p;
    }
    if (hp < 0) hp = 0;
    buildGauge();

    if (hp > 0) {
        hitFrames = 60;
        particles->emit(5, position[0], position[1], position[2], 20, velocity[0], velocity[1],
                        velocity[2], 5, 5, 30, 0.9f, 0.3f, 0.1f, 0.8f);
        // Armour: rapid fire loses effect until damageFactor recovers.
        if (flags & 2)
            damageFactor *= 0.9f;
        else if (flags & 4)
            damageFactor *= 0.8f;
        else if (flags & 8)
            damageFactor *= 0.5f;
        if (bullet && p > 0) playEffect(kind == 1 ? SoundDam : SoundHit);
        return;
    }

    hitFrames = 120;
    // BulletHolder::update reads this right after the hit to award the kill, and skips wrecks from
    // then on, so one machine is not paid for twice.
    wrecked = 1;
    objective = false;
    particles->emit(50, position[0], position[1], position[2], 50, velocity[0], velocity[1],
                    velocity[2], 5, 20, 60, 0.9f, 0.3f, 0.1f, 0.4f);
    if ((flags & 16) && theGame->items)
        theGame->items->addItem(position[0], position[1], position[2]);

    bool choseDifficulty = false;
    switch (kind) {
    case 1:
        // blastStep spends one blast frame per secondary explosion, so the values set in this
        // switch are also explosion counts: 60 here, 12 for kind 7, 120 for kind 12.
        blastFrames = 60;
        theGame->state = GameOver;
        theGame->stateFrames = 0;
        break;
    case 2:
    case 3:
        blastFrames = 0;
        // The first wreck of kind 2 or 3 fixes the difficulty, as 1 or 2. A later one changes
        // nothing and gets SoundBrake instead of SoundItem.
        if (theGame->difficulty == 0) {
            theGame->difficulty = kind == 2 ? 1 : 2;
            choseDifficulty = true;
        }
        break;
    case 7:
        blastFrames = 12;
        break;
    case 11: {
        blastFrames = 60;
        if (!theGame->enemies) break;
        // The boss's second form rises from the wreck shielded and repairing.
        Enemy* second = theGame->enemies->spawn(theGame->player, 12, 40, 1, position[0],
                                                position[1], position[2], 5, 2.0f, 0, 200, 1);
        if (theGame->difficulty == 2) second->maxHp = 150;
        // Repair adds 2 hp a step, so from 10 the EASY maximum of 150 is reached after 70 steps,
        // well within the 180 queued below.
        second->hp = 10;
        second->heading = heading;
        second->shieldFrames = 180;
        second->repairFrames = 180;
        theGame->stagePhase = 11;
        break;
    }
    case 12:
        blastFrames = 120;
        theGame->state = GameClear;
        theGame->stateFrames = 0;
        break;
    default:
        blastFrames = 0;
        break;
    }

    // Blast dummies arrive with a null bullet and stay silent, or a long blast would start a sound
    // for every explosion.
    if (!bullet) return;
    if (kind == 2 || kind == 3) {
        playEffect(choseDifficulty ? SoundItem : SoundBrake);
    } else if (kind == 11 || kind == 12) {
        playEffect(SoundBrakeL);
    } else if (theGame->sounds && theGame->player && theGame->camera) {
        theGame->sounds->effects[SoundBrake].playAt(theGame->camera->direction, position,
                                                    theGame->player->position);
    }
}

void Machine::collectItems() {
    if (wrecked || team != 0 || !theGame->items) return;
    for (Item* item = theGame->items; item; item = item->next) {
        if (!item->active) continue;
        if (planarDistance(position, item->position[0], item->position[1]) >= item->radius + radius)
            continue;
        // Cleared at once, so a second machine of the team cannot take the same item.
        item->active = 0;
        // One pick-up serves the whole team, not just the finder: 100 more repair frames are worth
        // up to 200 hp to each member.
        for (Machine* m = theGame->player; m; m = m->next)
            if (m->team == team) m->repairFrames += 100;
        playEffect(SoundItem);
    }
}

// Called by update only within 960 / zoom of the camera.
void Machine::emitDamageEffects() {
    if (wrecked) {
        if (theGame->state == GameClear) {
            if (hitFrames > 60)
                particles->emit(6, position[0], position[1], position[2], 50, velocity[0],
                                velocity[1], velocity[2], 10, 40, 30, 0.9f, 0.3f, 0.1f, 0.4f);
        } else {
            // Fades out over the wreck's first 60 frames; later it is invisible.
            int left = hitFrames - 60 < 60 ? hitFrames - 60 : 60;
            // hitFrames starts at 120 for a wreck: 120 gives 1, 90 gives 0.5 and 60 gives 0.
            float a = static_cast<float>(left) / 60.0f;
            particles->emit(6, position[0], position[1], position[2], 0.6f * radius, velocity[0],
                            velocity[1], velocity[2], 10, 10, 6, 1.0f, 0.4f, 0.2f, a);
        }
        return;
    }
    // maxHp 0 (an explosion dummy) never smokes, so c is never 0 / 0.
    if (maxHp <= 0 || static_cast<float>(hp) >= static_cast<float>(maxHp) * 0.5f) return;
    float c = static_cast<float>(hp) / static_cast<float>(maxHp);
    float e = (shape == 2 || shape == 4) ? 6.0f : 0.0f;
    // The smoke thickens as hp falls: before toInt the count runs from 3.5 at half hp towards 6
    // near zero.
    int n = toInt((1.0f - c) * 5.0f + 1.0f);
    particles->emit(n, position[0], position[1], position[2], 0.6f * radius, -2.0f * velocity[0],
                    -2.0f * velocity[1], -2.0f * velocity[2], e + 5.0f, (1.0f - c) * 9.0f + 1.0f,
                    toInt(e + (1.0f - c) * 5.0f + 1.0f), 1.0f, 0.4f, 0.2f, 0.9f);
}

void Machine::repairStep() {
    if (repairFrames == 0) return;
    repairFrames -= 1;
    // At the cap the frames still run down, so the repair effect goes on at full hp.
    hp = hp + 2 < maxHp ? hp + 2 : maxHp;
    particles->emit(6, position[0], position[1], position[2], radius, velocity[0], velocity[1],
                    velocity[2], 5, 10, 30, 0.4f, 0.6f, 0.9f, 0.9f);
    buildGauge();
}

// Each step places one explosion within blastRadius of the wreck by spawning a dummy enemy and
// wrecking it on the spot. Without an enemy list the count is left as it is.
void Machine::blastStep() {
    if (blastFrames == 0 || !theGame->enemies) return;
    blastFrames -= 1;
    // Two draws in this order; r is uniform in distance, not in area.
    float a = static_cast<float>(rand16()) / 65536.0f * 2.0f * 3.141592f;
    float r = static_cast<float>(rand16()) / 65536.0f * static_cast<float>(blastRadius);
    Enemy* dummy =
        theGame->enemies->spawn(this, 4, 0, 2, position[0] + cosF(a) * r, position[1] + sinF(a) * r,
                                position[2] + 0.0f, 0, 0, 0, 0, 0);
    // The dummies take over the wreck's velocity, so the explosions drift along with it.
    for (int i = 0; i < 3; i++)
        dummy->velocity[i] = velocity[i];
    // With hp 0 the null hit goes straight to the destruction branch. Kind 4 gets no blast frames
    // there, so a dummy never sets off more dummies, and with flags 0 it drops no item.
    dummy->takeHit(nullptr);
}
