/*
 * Plays the stage as a sequence of scripted phases, releasing at most one per runStage() call. A
 * call first updates the ally's state, then tests the current phase's trigger, and once it passes
 * runs the prelude and spawns the rows. The phase number, wait settings and allyLost flag live in
 * the Game and carry progress between calls. The wait settings stored by one phase decide whether
 * the next may start before the player reaches its line.
 */
#include "world/stage.h"

#include <iterator>

#include "audio/music_stream.h"
#include "core/game.h"
#include "machines/enemy.h"
#include "machines/player.h"
#include "projectiles/bullet.h"
#include "world/stage_waves.h"

namespace {

// Difficulty is tested by bits: 1 satisfies Normal, 2 satisfies Easy. NotNormal also holds for 0,
// which Easy does not.
bool holds(When when, const Game& g) {
    switch (when) {
    case When::Always:
        return true;
    case When::Normal:
        return (g.difficulty & 1) != 0;
    case When::Easy:
        return (g.difficulty & 2) != 0;
    case When::AllyLost:
        return g.allyLost;
    case When::NotNormal:
        return (g.difficulty & 1) == 0;
    }
    return false;
}

Enemy* spawnOnHead(Game& g, int kind, int flags, int team, float x, float y, float speed,
                   float turnRate, int lead, int hp, int objective) {
    return g.enemies->spawn(g.player, kind, flags, team, x, y, 0.0f, speed, turnRate, lead, hp,
                            objective);
}

// The machine had no sub weapon: a 5-slot missile launcher of its own colour.
void giveMissiles(Enemy* e) {
    BulletHolder* holder = new BulletHolder(5);
    holder->setBulletType(4);
    holder->owner = e;
    holder->team = e->team;
    for (int i = 0; i < 4; ++i)
        holder->colour[i] = e->lineColour[i];
    e->subWeapon = holder;
}

void applyThen(const Then& then, Enemy* e, int j, const Game& g) {
    // The team is set first because giveMissiles() copies it into the new launcher.
    if (then.team >= 0) e->setTeam(then.team);
    if (then.armByJ) {
        if (j % 3 == 1 && g.difficulty == 1 && e->mainWeapon) e->mainWeapon->setBulletType(1);
        if (j % 3 == 2) giveMissiles(e);
    }
    if (then.value >= 0) e->value = then.value;
    if (then.normalMainType != 0 && g.difficulty == 1 && e->mainWeapon)
        e->mainWeapon->setBulletType(then.normalMainType);
}

void spawnRows(Game& g, const WaveRow* rows, size_t count) {
    const int d = g.difficulty;
    const bool easy = d == 2;
    for (size_t r = 0; r < count; ++r) {
        const WaveRow& row = rows[r];
        if (!holds(row.when, g)) continue;
        const int n = easy ? row.countEasy : row.count;
        // j is also the input of the row's formulas, so it starts at firstJ: a first of -3 and a
        // count of 7 run j from -3 to 3.
        for (int j = row.firstJ; j < row.firstJ + n; ++j) {
            Enemy* e = spawnOnHead(g, toInt(row.kind.at(j, d)), toInt(row.flags.at(j, d)), row.team,
                                   row.x.at(j, d), row.y.at(j, d), row.speed, row.turnRate.at(j, d),
                                   row.lead, easy ? row.hpEasy : row.hpNormal, row.objective);
            applyThen(row.then, e, j, g);
        }
    }
}

const FortressCell& fortressCell(int c, const Game& g) {
    for (size_t i = 0; i < kFortressCellCount; ++i)
        if (kFortressCells[i].c == c && holds(kFortressCells[i].when, g)) return kFortressCells[i];
    return kFortressBlock;
}

void buildFortress(Game& g) {
    // Numbers the cells so that the centre of an odd-sided square is 0. A side of 7 would run from
    // -24 to 24, with vertical neighbours 7 apart.
    int c = -(kFortressSide * kFortressSide / 2);
    for (int row = 0; row < kFortressSide; ++row) {
        const float y = kFortressY0 + kFortressStep * static_cast<float>(row);
        for (int col = 0; col < kFortressSide; ++col, ++c) {
            const float x = kFortressX0 + kFortressStep * static_cast<float>(col);
            const FortressCell& cell = fortressCell(c, g);
            Enemy* e = spawnOnHead(g, cell.kind, cell.flags, 1, x, y, 0.0f, cell.turnRate, 0,
                                   cell.hp, cell.objective);
            if (cell.setsHeading) e->heading = cell.heading;
        }
    }
}

// The boss section: play on past the first loop and repeat from its end.
void moveMusicLoop(Game& g) {
    if (!g.music) return;
    // loopEnd must be read before it is cleared: a loop from 10 to 60 gets 60 as its new start.
    g.music->loopStart = g.music->loopEnd;
    g.music->loopEnd = 0.0;
}

// The ally joins when it is undamaged as phase 1 fires; otherwise it is lost.
void allyJoins(Game& g) {
    if (g.allyLost) return;
    bool joined = false;
    for (Machine* m = g.enemies; m; m = m->next) {
        if (m->team == 2 && m->kind == 7 && m->hp == m->maxHp) {
            m->setTeam(0);
            joined = true;
        }
    }
    if (!joined) g.allyLost = true;
}

// While phase 1 runs, one hit on the neutral ally turns it hostile.
void checkAlly(Game& g) {
    // stagePhase names the script still waiting to fire, so 1 means that phase 0 is out and the
    // ally has not yet joined.
    if (g.stagePhase != 1 || g.allyLost) return;
    for (Machine* m = g.enemies; m; m = m->next) {
        if (m->team == 2 && m->kind == 7 && m->hp != m->maxHp) {
            m->setTeam(1);
            g.allyLost = true;
            return;
        }
    }
}

bool quotaMet(Game& g) {
    if (g.player->countTeam(1) <= 1) return true;
    // waitKills only switches this test on; the comparison is with the objectives still left.
    // After phase 6 (5, 2) it passes once two or fewer remain.
    return g.stageWaitKills != 0 && g.player->countObjectives() <= g.stageKillThreshold;
}

} // namespace

void runStage() {
    Game* game = theGame;
    if (!game || !game->player || !game->enemies) return;
    Game& g = *game;

    // Taken before checkAlly(), so an ally turning hostile in this call does not yet count towards
    // team 1.
    const bool quota = quotaMet(g);
    checkAlly(g);

    const int phase = g.stagePhase;
    if (phase < 0 || phase >= static_cast<int>(std::size(kStagePhases))) return;
    const PhaseScript& script = kStagePhases[phase];
    if (script.rowCount == 0 && script.prelude == Prelude::None) return; // phase 10
    // Either the quota or crossing the line is enough; standing exactly on triggerY is not.
    if (script.hasTrigger && !quota && !(g.player->position[1] > script.triggerY)) return;

    g.stagePhase = phase + 1;
    switch (script.prelude) {
    case Prelude::AllyJoins:
        allyJoins(g);
        break;
    case Prelude::Fortress:
        moveMusicLoop(g);
        // Must precede buildFortress(), or the fortress's own objectives would be cleared too.
        g.enemies->clearObjectives();
        buildFortress(g);
        break;
    case Prelude::None:
        break;
    }
    spawnRows(g, script.rows, script.rowCount);
    if (script.setsWait) {
        g.stageWaitKills = script.waitKills;
        g.stageKillThreshold = script.killThreshold;
    }
}
