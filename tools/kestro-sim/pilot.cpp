#include "tools/kestro-sim/pilot.h"

#include <cmath>

#include "core/game.h"
#include "machines/enemy.h"
#include "machines/player.h"

namespace {

// Where the pilot heads when nothing is in reach: up the coast, then the
// fortress at the far end of the stage.
constexpr float kFortressX = -4050.0f;
constexpr float kFortressY = 33150.0f;
// Targets further than this are left alone while flying on (world units).
constexpr float kEngageRange = 2600.0f;
// The spread gun's bullets fly 25 world units per frame.
constexpr float kShotSpeed = 25.0f;

// Signed angle in degrees from the machine's heading to the point, positive
// to the left.
float bearingTo(const Machine& m, float x, float y) {
    double want = std::atan2(y - m.position[1], x - m.position[0]) * 180.0 / M_PI;
    double diff = std::fmod(want - m.heading, 360.0);
    if (diff > 180.0) diff -= 360.0;
    if (diff < -180.0) diff += 360.0;
    return static_cast<float>(diff);
}

const Machine* findLiving(const Game& game, int kind, int team) {
    for (const Machine* m = game.enemies; m; m = m->next)
        if (m->kind == kind && !m->wrecked && m->team == team) return m;
    return nullptr;
}

} // namespace

int Pilot::steerTowards(const Game& game, float x, float y, int keys) const {
    const Player& p = *game.player;
    float bearing = bearingTo(p, x, y);
    // The turn rate falls by 1 degree per frame once released: stop turning
    // early enough that the nose settles on the point.
    float settle = p.turnRate * std::fabs(p.turnRate) / 2.0f;
    if (bearing - settle > 1.5f)
        keys |= KEY_LEFT;
    else if (bearing - settle < -1.5f)
        keys |= KEY_RIGHT;
    return keys;
}

// Turns (braking to pivot when the point is well off the nose) and fires once
// the point is close enough to the nose for the spread to reach it.
int Pilot::attack(const Game& game, float x, float y, float distance) const {
    const Player& p = *game.player;
    float bearing = std::fabs(bearingTo(p, x, y));
    int keys = steerTowards(game, x, y, 0);
    if (bearing > 30.0f)
        keys |= KEY_DOWN;
    else if (distance > 1000.0f)
        keys |= KEY_UP;
    if (bearing < 25.0f) keys |= KEY_Z;
    return keys;
}

int Pilot::chooseDifficulty(const Game& game) {
    const Machine* target = findLiving(game, difficulty == Easy ? 3 : 2, 1);
    if (!target) return 0;
    const Player& p = *game.player;
    float distance = planarDistance(p.position, target->position[0], target->position[1]);
    // The two targets stand 1000 apart: shoot from close enough that the
    // spread's outer bullets pass the other one by.
    int keys = attack(game, target->position[0], target->position[1], distance + 1000.0f);
    if (distance > 900.0f) keys &= ~KEY_Z;
    return keys;
}

int Pilot::loseAlly(const Game& game, const Machine& ally) {
    const Player& p = *game.player;
    float distance = planarDistance(p.position, ally.position[0], ally.position[1]);
    return attack(game, ally.position[0], ally.position[1], distance) & ~KEY_UP;
}

int Pilot::fight(const Game& game) {
    const Player& p = *game.player;
    Machine* target = const_cast<Player&>(p).findTarget();
    float distance =
        target ? planarDistance(p.position, target->position[0], target->position[1]) : 0.0f;
    if (target && distance < kEngageRange) {
        // Aim where the target will be when the shot arrives.
        float t = distance / kShotSpeed;
        float x = target->position[0] + target->velocity[0] * t;
        float y = target->position[1] + target->velocity[1] * t;
        int keys = attack(game, x, y, distance) | KEY_X;
        // Armour hardens with every hit and recovers within about 20 frames:
        // against armoured machines, fire a volley only once it has softened.
        if ((target->flags & 8) && target->damageFactor < 0.95f) keys &= ~KEY_Z;
        return keys;
    }
    float x = p.position[1] < 24000.0f ? -2000.0f : kFortressX;
    return steerTowards(game, x, kFortressY, KEY_UP | KEY_X);
}

int Pilot::decide(const Game& game) {
    ++frame;
    if (game.state == Title) return (frame % 4 < 2) ? KEY_SPACE : 0;
    if (game.state != Playing) return 0;
    if (game.stagePhase <= 1 && !keepAlly && !game.allyLost) {
        // Damage the offered ally before the stage moves on, so it never joins.
        const Machine* ally = findLiving(game, 7, 2);
        if (ally && ally->hp == ally->maxHp) return loseAlly(game, *ally);
    }
    if (game.difficulty == 0 && game.stagePhase <= 1) return chooseDifficulty(game);
    return fight(game);
}
