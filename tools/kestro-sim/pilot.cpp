#include "tools/kestro-sim/pilot.h"

#include <cmath>

#include "machines/enemy.h"
#include "machines/player.h"
#include "shell/game.h"

namespace {

// Signed angle in degrees from the player's heading to the point, positive
// to the left.
float bearingTo(const _Machine& m, float x, float y) {
    double want = std::atan2(y - m.position[1], x - m.position[0]) * 180.0 / M_PI;
    double diff = std::fmod(want - m.heading, 360.0);
    if (diff > 180.0) diff -= 360.0;
    if (diff < -180.0) diff += 360.0;
    return static_cast<float>(diff);
}

const _Machine* findKind(const Game& game, int kind) {
    for (const _Machine* m = game.enemies; m; m = m->next)
        if (m->kind == kind && !m->wrecked) return m;
    return nullptr;
}

} // namespace

int Pilot::steerTowards(const Game& game, float x, float y, int keys) const {
    const _Player& p = *game.player;
    float bearing = bearingTo(p, x, y);
    // Lead the turn by the rate already built up, so the nose settles.
    float settle = p.turnRate * std::fabs(p.turnRate) / 2.0f;
    if (bearing - settle > 2.0f)
        keys |= KEY_LEFT;
    else if (bearing - settle < -2.0f)
        keys |= KEY_RIGHT;
    return keys;
}

int Pilot::chooseDifficulty(const Game& game) {
    const _Machine* target = findKind(game, difficulty == Easy ? 3 : 2);
    if (!target) return 0;
    int keys = steerTowards(game, target->position[0], target->position[1], 0);
    float bearing = bearingTo(*game.player, target->position[0], target->position[1]);
    if (std::fabs(bearing) < 6.0f) keys |= KEY_Z;
    return keys;
}

int Pilot::fight(const Game& game) {
    const _Player& p = *game.player;
    _Machine* target = const_cast<_Player&>(p).findTarget();
    int keys = KEY_X;
    if (target) {
        keys = steerTowards(game, target->position[0], target->position[1], keys);
        float bearing = bearingTo(p, target->position[0], target->position[1]);
        float distance = planarDistance(p.position, target->position[0], target->position[1]);
        if (std::fabs(bearing) < 30.0f) keys |= KEY_Z;
        if (distance > 1500.0f)
            keys |= KEY_UP;
        else if (distance < 500.0f && std::fabs(bearing) < 60.0f)
            keys |= KEY_DOWN;
    } else {
        // Nothing in reach: fly up the coast towards the fortress.
        keys = steerTowards(game, -4050.0f, 33150.0f, keys) | KEY_UP;
    }
    return keys;
}

int Pilot::decide(const Game& game) {
    ++frame;
    if (game.state == Title) return (frame % 4 < 2) ? KEY_SPACE : 0;
    if (game.state != Playing) return 0;
    if (game.difficulty == 0 && game.stagePhase <= 1) return chooseDifficulty(game);
    if (!keepAlly && !allyShot && !game.allyLost) {
        const _Machine* ally = findKind(game, 7);
        if (ally && ally->team == 2) {
            int keys = steerTowards(game, ally->position[0], ally->position[1], 0);
            if (std::fabs(bearingTo(*game.player, ally->position[0], ally->position[1])) < 6.0f)
                keys |= KEY_Z;
            if (ally->hp != ally->maxHp) allyShot = true;
            return keys;
        }
    }
    return fight(game);
}
