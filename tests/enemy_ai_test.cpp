// The enemy pilot on a real Game: aim and turn thresholds, holds, fire
// pacing of the heavy kinds and the boss, break-away, dodging, allies, and
// the nearest-hostile choice.
#include <gtest/gtest.h>

#include "core/game.h"
#include "machines/enemy.h"
#include "machines/player.h"
#include "projectiles/bullet.h"
#include "support/enemy_game.h"

namespace {

constexpr int L = KEY_LEFT, U = KEY_UP, R = KEY_RIGHT, D = KEY_DOWN, F = KEY_Z, S = KEY_X;

class EnemyAi : public EnemyGameTest {
  protected:
    void SetUp() override {
        EnemyGameTest::SetUp();
        placePlayer(500.0f, 0.0f, 0.0f);
    }

    void placePlayer(float x, float y, float heading) {
        Player* p = g->player;
        p->position[0] = x;
        p->position[1] = y;
        p->velocity[0] = p->velocity[1] = p->velocity[2] = 0.0f;
        p->heading = heading;
        p->refreshDirection();
        p->controls = 0;
    }

    // An enemy at the origin flying along +x with clear controls.
    Enemy* enemyAtOrigin(int kind, int flags = 0, int team = 1) {
        Enemy* e =
            head->spawn(g->player, kind, flags, team, 0.0f, 0.0f, 0.0f, 5.0f, 2.0f, 0, 100, 0);
        e->heading = 0.0f;
        e->refreshDirection();
        e->controls = 0;
        return e;
    }

    // Objective markers far from everything.
    void addObjectives(int n) {
        for (int i = 0; i < n; i++)
            head->spawn(g->player, 13, 32, 1, -20000.0f, 20000.0f, 0.0f, 0.0f, 0.0f, 0, 100, 1);
    }
};

TEST_F(EnemyAi, TurnsOnlyWhenTheAimPointIsMoreThanTenToTheSide) {
    struct {
        float y;
        int turn, hold;
    } cases[] = {{10.0f, 0, 30}, {10.001f, L, 0}, {-10.0f, 0, 30}, {-10.001f, R, 0}};
    for (const auto& c : cases) {
        head->destroyEnemies();
        placePlayer(500.0f, c.y, 0.0f);
        Enemy* e = enemyAtOrigin(7); // turns while firing, so the turn bit stays visible
        e->think();
        EXPECT_EQ(e->target, g->player);
        EXPECT_EQ(e->controls, c.turn | F) << c.y;
        EXPECT_EQ(e->aiHold, c.hold) << c.y;
    }
}

TEST_F(EnemyAi, AimLeadsAMovingTargetByFlightTimePlusLead) {
    // Type-3 shots fly 50 a frame: 500 away is 10 frames, plus a lead of 5.
    g->player->velocity[1] = 2.0f;
    Enemy* e = enemyAtOrigin(7);
    e->lead = 5;
    e->think(); // aim point (500, 30): 30 to the left
    EXPECT_EQ(e->controls, L | F);
    // 2 a frame over 15 frames beyond 40 to the side keeps fire from starting.
    g->player->velocity[1] = 3.0f;
    Enemy* far = enemyAtOrigin(7);
    far->lead = 5;
    far->think(); // aim point (500, 45)
    EXPECT_EQ(far->controls, L);
}

TEST_F(EnemyAi, HoldsKeepTheControlsUntilAHitInterrupts) {
    Enemy* e = enemyAtOrigin(4);
    e->controls = F; // already firing: kind 4 flies straight
    placePlayer(500.0f, 30.0f, 0.0f);
    e->think();
    EXPECT_EQ(e->controls, F);
    EXPECT_EQ(e->aiHold, 30);

    placePlayer(500.0f, -300.0f, 0.0f); // would call for a right turn
    for (int i = 29; i >= 0; i--) {
        e->think();
        ASSERT_EQ(e->aiHold, i);
        ASSERT_EQ(e->controls, F);
    }
    // A hit ends a hold at once.
    e->aiHold = 20;
    e->hitFrames = 5;
    e->controls = 0;
    e->think();
    EXPECT_EQ(e->controls, R);
    EXPECT_EQ(e->aiHold, 0);
}

TEST_F(EnemyAi, KindFourNeverTurnsWhileItHoldsFire) {
    struct {
        int kind, controls;
        float y;
        int expected, hold;
    } cases[] = {
        {4, F, 30.0f, F, 30},   // holding fire: straight on, held
        {4, 0, 30.0f, F, 0},    // starts firing: turn cancelled, no hold
        {4, F, 200.0f, F, 30},  // not shot yet: fire stays, still straight
        {4, 0, 200.0f, L, 0},   // far off and not firing: turns
        {7, F, 30.0f, L | F, 0} // kind 7 turns while it fires
    };
    for (const auto& c : cases) {
        head->destroyEnemies();
        placePlayer(500.0f, c.y, 0.0f);
        Enemy* e = enemyAtOrigin(c.kind);
        e->controls = c.controls;
        e->think();
        EXPECT_EQ(e->controls, c.expected) << c.kind << " " << c.y;
        EXPECT_EQ(e->aiHold, c.hold) << c.kind << " " << c.y;
    }
}

TEST_F(EnemyAi, HeavyKindsAndTheBossPauseAfterABurst) {
    struct {
        int kind;
        bool rear; // the rear fan is the active weapon
        int burst, difficulty, hold;
    } cases[] = {
        {12, false, 1, 1, 6},   {12, false, 2, 1, 6},  {12, false, 3, 1, 60},
        {12, false, 4, 1, 6},   {12, false, 5, 1, 6},  {12, false, 0, 1, 120},
        {12, false, 1, 2, 9},   {12, false, 4, 2, 9},  {12, false, 3, 2, 90},
        {12, false, 0, 2, 180}, {8, false, 0, 1, 90},  {8, false, 0, 2, 120},
        {9, false, 0, 1, 90},   {11, false, 0, 1, 90}, {11, false, 0, 2, 120},
        {12, true, 3, 1, 0},    {11, true, 0, 1, 0},   {10, false, 0, 1, 0},
    };
    for (const auto& c : cases) {
        head->destroyEnemies();
        g->difficulty = c.difficulty;
        placePlayer(500.0f, 200.0f, 0.0f); // 200 off the nose
        Enemy* e = enemyAtOrigin(c.kind);
        e->controls = F;
        e->firing = true;
        e->mainWeapon->burstCount = c.burst;
        if (c.rear) e->activeWeapon = e->mainWeapon->next;
        e->think();
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " burst " << c.burst
                                        << " difficulty " << c.difficulty << " rear " << c.rear);
        EXPECT_EQ(e->aiHold, c.hold);
        EXPECT_EQ(e->controls & F, 0);
        // A pause stops the turn; without one the enemy turns towards its aim.
        EXPECT_EQ(e->controls & (L | R), c.hold ? 0 : L);
    }
}

TEST_F(EnemyAi, FireHeldBeforeTheFirstShotStaysHeld) {
    placePlayer(500.0f, 200.0f, 0.0f);
    Enemy* e = enemyAtOrigin(8);
    e->controls = F;
    e->firing = false;
    e->think();
    EXPECT_EQ(e->controls, F);
    EXPECT_EQ(e->aiHold, 0);
}

TEST_F(EnemyAi, PacedEnemiesLeadByObjectivesLeft) {
    struct {
        int flags, objectives, burst, difficulty, lead, fireInterval;
    } cases[] = {
        {4, 0, 0, 1, 18, 24},    {4, 9, 0, 1, 18, 96},   {4, 10, 0, 1, 13, 104},
        {4, 12, 0, 1, 4, 120},   {4, 13, 0, 1, 0, 128},  {4, 16, 0, 1, 0, 152},
        {4, 9, 0, 2, 18, 288},   {4, 0, 0, 2, 18, 72},   {8, 5, 0, 1, 18, 24},
        {8, 0, 1, 1, 12, 24},    {8, 0, 2, 1, 6, 24},    {8, 0, 3, 1, 18, 24},
        {12, 10, 0, 1, 13, 104}, {12, 10, 1, 1, 8, 104}, {8, 0, 2, 2, 6, 72},
    };
    for (const auto& c : cases) {
        head->destroyEnemies();
        g->difficulty = c.difficulty;
        addObjectives(c.objectives);
        Enemy* e = enemyAtOrigin(4, c.flags);
        e->mainWeapon->burstCount = c.burst;
        e->controls = U | D;
        e->think();
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " objectives " << c.objectives
                                        << " burst " << c.burst << " difficulty " << c.difficulty);
        EXPECT_EQ(e->lead, c.lead);
        EXPECT_EQ(e->fireInterval, c.fireInterval);
        EXPECT_EQ(e->controls & (U | D), 0);
    }
}

TEST_F(EnemyAi, PacedEnemyCloseToItsTargetFiresAtOnce) {
    placePlayer(100.0f, 0.0f, 0.0f);
    Enemy* e = enemyAtOrigin(4, 4);
    e->think();
    EXPECT_EQ(e->fireInterval, 0);
    EXPECT_EQ(e->aiHold, 0);
    EXPECT_EQ(e->controls, F);

    // Right of the target's line: throttle up to pass it.
    head->destroyEnemies();
    placePlayer(500.0f, 10.0f, 0.0f);
    Enemy* right = enemyAtOrigin(4, 4);
    right->think();
    EXPECT_EQ(right->controls, F | U);
}

TEST_F(EnemyAi, AimPointFarBehindForcesAHardTurn) {
    struct {
        float x, y;
        int controls, hold;
    } cases[] = {
        {-401.0f, 5.0f, L | F, 0},
        {-401.0f, -5.0f, R | F, 0},
        {-399.0f, 5.0f, F, 30},
    };
    for (const auto& c : cases) {
        head->destroyEnemies();
        placePlayer(c.x, c.y, 180.0f); // flying the other way: no break-away
        Enemy* e = enemyAtOrigin(8);
        e->controls = U;
        e->think();
        EXPECT_EQ(e->controls, c.controls) << c.x << " " << c.y;
        EXPECT_EQ(e->aiHold, c.hold) << c.x << " " << c.y;
    }
}

TEST_F(EnemyAi, BreaksAwayFromAPursuerFlyingTheSameWay) {
    struct {
        int flags;
        float x, heading;
        int before, controls;
    } cases[] = {
        {0, -300.0f, 0.0f, F | S | U, R}, {0, -50.0f, 0.0f, 0, R | U},
        {0, -300.0f, -10.0f, 0, L},       {0, -300.0f, 10.0f, 0, R},
        {8, -50.0f, 0.0f, U | D, R},      {0, -1.0f, 0.0f, D, R | U | D},
    };
    for (const auto& c : cases) {
        head->destroyEnemies();
        placePlayer(c.x, 0.0f, c.heading);
        Enemy* e = enemyAtOrigin(4, c.flags);
        e->controls = c.before;
        e->think();
        EXPECT_EQ(e->controls, c.controls) << c.flags << " " << c.x << " " << c.heading;
        EXPECT_EQ(e->aiHold, 24);
    }
}

TEST_F(EnemyAi, EliteBreaksAwayWithItsRearWeapon) {
    placePlayer(-300.0f, 0.0f, 0.0f);
    Enemy* e = enemyAtOrigin(7, 2);
    e->think();
    EXPECT_EQ(e->activeWeapon, e->mainWeapon->next);
    EXPECT_EQ(e->controls, R | U | F);

    // With a single holder there is no rear weapon to pick.
    Enemy* plain = enemyAtOrigin(4, 2);
    plain->think();
    EXPECT_EQ(plain->activeWeapon, nullptr);
    plain->aiHold = 0;
    plain->think(); // keeps its target and aims at it without lead
    EXPECT_EQ(plain->target, g->player);
    EXPECT_EQ(plain->aiHold, 24);
}

TEST_F(EnemyAi, DodgesAnOncomingShooter) {
    struct {
        int kind;
        float y;
        int turn;
        bool hovers;
    } cases[] = {
        {5, 20.0f, R, true},  {5, -20.0f, L, true}, {4, 20.0f, R, false},
        {8, 20.0f, 0, false}, {4, 45.0f, L, false}, // outside the line of fire: the plain pursuit
                                                    // turn
    };
    for (const auto& c : cases) {
        head->destroyEnemies();
        placePlayer(500.0f, c.y, 180.0f);
        g->player->controls = F;
        Enemy* e = enemyAtOrigin(c.kind);
        e->think();
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " y " << c.y);
        EXPECT_EQ(e->controls & (L | R), c.turn);
        EXPECT_EQ(e->hovering, c.hovers);
    }
}

TEST_F(EnemyAi, WreckedAndInertEnemiesGetNoControls) {
    Enemy* e = enemyAtOrigin(4);
    e->controls = L | U | F;
    e->hp = 0;
    e->takeHit(nullptr);
    head->controls = R;
    const float heading = e->heading;
    const float cruise = e->cruiseSpeed;
    for (int frame = 0; frame < 20; frame++) {
        const float x = e->position[0];
        head->think();
        ASSERT_EQ(e->controls, 0);
        ASSERT_EQ(head->controls, 0);
        head->updateEnemies();
        EXPECT_FLOAT_EQ(e->heading, heading);
        EXPECT_FLOAT_EQ(e->speed, cruise);
        EXPECT_FLOAT_EQ(e->position[0] - x, cruise);
    }
}

TEST_F(EnemyAi, OpeningPhasesWaitForTheFirstHit) {
    g->stagePhase = 1;
    Enemy* e = enemyAtOrigin(4);
    e->controls = S;
    Enemy* ally = enemyAtOrigin(4, 0, 0);
    ally->controls = U;
    head->think();
    EXPECT_EQ(e->controls, S);
    EXPECT_EQ(ally->controls, U);

    e->hp -= 1;
    ally->hp -= 1;
    head->think();
    EXPECT_EQ(e->controls, F | S); // player dead ahead; pursuit leaves sub fire alone
    EXPECT_EQ(ally->controls, D);
}

TEST_F(EnemyAi, AlliesKeepUpWithThePlayer) {
    struct {
        float ahead, heading;
        bool up;
    } cases[] = {{1300.0f, 0.0f, true}, {1100.0f, 0.0f, false}, {1300.0f, 180.0f, false}};
    for (const auto& c : cases) {
        head->destroyEnemies();
        placePlayer(c.ahead, 3000.0f, c.heading);
        Enemy* ally = enemyAtOrigin(4, 0, 0);
        ally->think();
        EXPECT_EQ((ally->controls & U) != 0, c.up) << c.ahead << " " << c.heading;
    }
}

TEST_F(EnemyAi, FindTargetSkipsTheIneligibleAndWeighsLowPriority) {
    placePlayer(0.0f, 0.0f, 0.0f);
    auto at = [&](int kind, int flags, int team, float x, float y) {
        return head->spawn(g->player, kind, flags, team, x, y, 0.0f, 5.0f, 2.0f, 0, 100, 0);
    };
    Enemy* h1 = at(4, 0, 1, 300.0f, 0.0f);
    Enemy* h2 = at(4, 1, 1, 120.0f, 0.0f); // counts as 360
    Enemy* n = at(4, 0, 2, 200.0f, 0.0f);
    Enemy* a = at(4, 0, 0, 0.0f, 250.0f);
    at(13, 32, 1, 50.0f, 0.0f); // ground object
    at(2, 0, 1, 60.0f, 0.0f);   // difficulty target
    Enemy* w = at(4, 0, 1, 10.0f, 0.0f);
    w->wrecked = 1;

    EXPECT_EQ(g->player->findTarget(), n); // the player also targets neutrals
    EXPECT_EQ(h1->findTarget(), g->player);
    EXPECT_EQ(a->findTarget(), h1); // allies target team 1 only
    EXPECT_EQ(n->findTarget(), h1); // neutrals target teams 0 and 1

    n->kind = 0;
    EXPECT_EQ(g->player->findTarget(), h1); // 300 beats 120 x 3
    h2->position[0] = 90.0f;
    EXPECT_EQ(g->player->findTarget(), h2); // 270 beats 300

    // Equal weights: the earlier machine in the chain wins.
    h2->position[0] = 100.0f;
    h1->position[0] = 0.0f;
    h1->position[1] = -300.0f;
    EXPECT_EQ(g->player->findTarget(), h1);

    h1->wrecked = 1;
    h2->wrecked = 1;
    EXPECT_EQ(g->player->findTarget(), nullptr);
    // A neutral on top of the player does not pick it (zero distance).
    n->kind = 4;
    n->position[0] = 0.0f;
    n->position[1] = 0.0f;
    EXPECT_EQ(n->findTarget(), a);
}

TEST_F(EnemyAi, LetsGoOfATargetBeforeItIsFreed) {
    // A machine without weapons keeps the target it was given.
    Enemy* victim = enemyAtOrigin(4, 0, 0);
    Enemy* e = head->spawn(victim, 14, 32, 1, 3000.0f, 3000.0f, 0.0f, 0.0f, 0.0f, 0, 100, 0);
    e->hp = 50;
    victim->hp = 0;
    victim->takeHit(nullptr);
    for (int frame = 1; frame <= 120; frame++) {
        head->think();
        head->updateEnemies();
        ASSERT_EQ(e->target, victim) << frame;
    }
    ASSERT_EQ(victim->kind, 0);
    head->think(); // last frame the wreck is listed
    EXPECT_EQ(e->target, nullptr);
    head->updateEnemies();
    EXPECT_EQ(head->nextEnemy, e);
    EXPECT_EQ(e->nextEnemy, nullptr);
    head->think();
    EXPECT_EQ(e->target, nullptr);
}

} // namespace
