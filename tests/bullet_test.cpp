// Weapons: volleys, cooldowns, heat, homing, targeting, hit tests, team rules
// and the kill award, on real holders and machines inside a real Game.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "machines/enemy.h"
#include "machines/player.h"
#include "support/counting_allocator.h"
#include "support/gl_context.h"
#include "support/machine_arena.h"

namespace {

constexpr double kRadPerDeg = 3.14159265358979 / 180.0;

// Each test gets a fresh arena. The arena is declared before game because members are initialised
// in that order and game is read from it.
class Weapons : public ::testing::Test {
  protected:
    MachineArena arena;
    Game* game = arena.game;
    const float zero[3] = {0, 0, 0};

    // Frees the slots but leaves cooldown, heat and burstCount alone, so a test can fire volley
    // after volley from a small pool and still follow the counters.
    void clearBullets(BulletHolder* h) {
        for (int i = 0; i < h->slotCount; i++)
            h->bullets[i].active = 0;
    }
    // Headings relative to the holder's, in slot order. After clearBullets that is also the order
    // in which the volley was launched.
    std::vector<float> volleyOffsets(const BulletHolder* h) {
        std::vector<float> out;
        for (int i = 0; i < h->slotCount; i++)
            if (h->bullets[i].active) out.push_back(h->bullets[i].heading - h->heading);
        return out;
    }
};

// What one weapon type is expected to do over a whole burst. A volley that leaves burstCount above
// 0 is followed by shortWait, the one that wraps it to 0 by longWait.
struct VolleyCase {
    int type;
    std::vector<float> evenOffsets; // burstCount even before the volley
    std::vector<float> oddOffsets;  // burstCount odd before the volley
    int period;                     // volleys until burstCount wraps to 0
    int shortWait, longWait;
    int heatAdded;
    float speed;
    int life;
    int power;
};

// Type 1 has a period of 3: its four volleys leave burstCount at 1, 2, 0, 1 and the cooldown at 6,
// 6, 12, 6. Type 9 has a period of 2 and alternates its fans of seven and six bullets.
TEST_F(Weapons, EveryTypeFiresItsVolleyAndPacesItsBursts) {
    const std::vector<float> spread5 = {-20, -10, 0, 10, 20};
    const std::vector<float> fanEven = {90, 120, 150, 180, 210, 240, 270};
    const std::vector<float> fanOdd = {105, 135, 165, 195, 225, 255};
    const VolleyCase cases[] = {
        {1, spread5, spread5, 3, 6, 12, 50, 25, 120, 15},
        {2, {0}, {0}, 1, 3, 3, 20, 50, 60, 20},
        {3, {0}, {0}, 3, 4, 48, 20, 50, 60, 10},
        {4, {0}, {0}, 2, 12, 60, 200, 30, 180, 15},
        {5, {0}, {0}, 1, 180, 180, 200, 30, 180, 10},
        {6, {-10, 10}, {-10, 10}, 5, 2, 48, 30, 50, 60, 15},
        {7, {165, 180, 195}, {165, 180, 195}, 2, 8, 48, 50, 35, 60, 10},
        {8, {0}, {0}, 6, 24, 60, 60, 60, 60, 75},
        {9, fanEven, fanOdd, 2, 6, 24, 50, 25, 120, 10},
        {10, {0}, {0}, 1, 120, 120, 60, 60, 60, -2},
    };
    const float a = 30.0f;
    for (const VolleyCase& c : cases) {
        SCOPED_TRACE(c.type);
        BulletHolder* h = arena.addHolder(20, c.type, 0, game->player, a);
        // One volley more than the period, to see the burst start again after the wrap.
        for (int volley = 1; volley <= c.period + 1; volley++) {
            SCOPED_TRACE(volley);
            clearBullets(h);
            // A cooldown above 0 would make fire refuse. Heat would scatter the headings and lower
            // the power, so it is cleared before each volley, and what is read afterwards is one
            // volley's share.
            h->cooldown = 0;
            h->heat = 0;
            int before = h->burstCount;
            h->fire();
            // Chosen by the count before the shot, since fire advances it.
            const std::vector<float>& want = before % 2 == 0 ? c.evenOffsets : c.oddOffsets;
            std::vector<float> got = volleyOffsets(h);
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < want.size(); i++)
                EXPECT_NEAR(got[i], want[i], 1e-4);
            EXPECT_EQ(h->burstCount, volley % c.period);
            EXPECT_EQ(h->cooldown, h->burstCount != 0 ? c.shortWait : c.longWait);
            EXPECT_EQ(h->heat, c.heatAdded);
            const Bullet& b = h->bullets[0];
            EXPECT_EQ(b.power, c.power);
            EXPECT_EQ(b.life, c.life);
            EXPECT_EQ(b.lifeLeft, c.life);
            EXPECT_NEAR(b.speed, c.speed, 1e-4);
        }
    }
}

TEST_F(Weapons, TwinGunFiresFromTwentyUnitsEitherSide) {
    BulletHolder* h = arena.addHolder(10, 6, 0, game->player, 30.0f);
    h->position[0] = 100;
    h->position[1] = 200;
    h->fire();
    // Right-hand bullet first: 20 units towards heading - 90 degrees.
    const float rx = 20.0f * std::cos((30.0 - 90.0) * kRadPerDeg);
    // At heading 30 the right-hand side points to -60 degrees, so the offset is (10, -17.32): the
    // first bullet starts at (110, 182.68) and the second, mirrored, at (90, 217.32).
    const float ry = 20.0f * std::sin((30.0 - 90.0) * kRadPerDeg);
    EXPECT_NEAR(h->bullets[0].position[0], 100 + rx, 1e-3);
    EXPECT_NEAR(h->bullets[0].position[1], 200 + ry, 1e-3);
    EXPECT_NEAR(h->bullets[1].position[0], 100 - rx, 1e-3);
    EXPECT_NEAR(h->bullets[1].position[1], 200 - ry, 1e-3);
}

TEST_F(Weapons, UnknownTypeFiresNothingAndRefusedVolleysStillDrawARandomNumber) {
    BulletHolder* h = arena.addHolder(10, 11, 0, game->player);
    // Starting from 2 shows that an unknown type resets the burst rather than just leaving it at
    // 0.
    h->burstCount = 2;
    h->fire();
    EXPECT_EQ(arena.activeBullets(h), 0);
    EXPECT_EQ(h->burstCount, 0);
    EXPECT_EQ(h->cooldown, 1);
    EXPECT_EQ(h->heat, 0);
    EXPECT_TRUE(h->showRangeLine); // set up like type 3

    // A copy of the generator advanced by one step is the state a refused fire must leave behind.
    // Without that draw, the random numbers after it would all shift.
    XorShift128 expected = sharedRandom;
    expected.next();
    h->fire(); // refused: cooldown 1
    EXPECT_EQ(sharedRandom.w, expected.w);
    EXPECT_EQ(sharedRandom.x, expected.x);
    EXPECT_EQ(h->cooldown, 1);
}

// The steps fit a loss of 1 + heat / 100 in whole numbers, at most 6 a frame: 499 loses 5, 100
// loses 2, 99 loses 1.
TEST_F(Weapons, HeatDecaysFasterWhenHot) {
    BulletHolder* h = arena.addHolder(10, 2, 0, game->player);
    const struct {
        int from, to;
    } steps[] = {{1000, 994}, {500, 494}, {499, 494}, {100, 98}, {99, 98}, {1, 0}};
    for (auto s : steps) {
        h->heat = s.from;
        h->update();
        EXPECT_EQ(h->heat, s.to) << "from " << s.from;
    }
    // From 1000 it takes 84 frames at 6 to reach 496, then 20 at 5, 25 at 4, 33 at 3, 49 at 2 and
    // 99 at 1, together 310. From 100, one step of 2 leaves 98 single ones.
    const struct { int from, frames; } runs[] = {{1000, 310}, {100, 99}};
    for (auto r : runs) {
        h->heat = r.from;
        int frames = 0;
        while (h->heat > 0) {
            h->update();
            frames++;
        }
        EXPECT_EQ(frames, r.frames) << "from " << r.from;
    }
}

// Power shrinks by heat / 1000 and is cut to a whole number: 15 at heat 200 gives 12, 75 at 500
// gives 37. It stops at 1, or at -1 for the negative power of type 10, so a hot gun neither loses
// its effect nor reverses it.
TEST_F(Weapons, LaunchPowerFallsWithHeatButKeepsItsSign) {
    const struct {
        int type, heat, power;
    } cases[] = {{1, 0, 15},  {1, 200, 12}, {8, 500, 37},  {8, 1000, 1},
                 {2, 999, 1}, {10, 0, -2},  {10, 400, -1}, {10, 1000, -1}};
    for (auto c : cases) {
        BulletHolder* h = arena.addHolder(4, c.type, 0, game->player);
        h->heat = c.heat;
        // Calling launch directly leaves the heat exactly as set, where fire would add its own
        // share.
        Bullet* b = h->launch(h->position, zero, 0.0f);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->power, c.power) << "type " << c.type << " heat " << c.heat;
    }
}

TEST_F(Weapons, SpreadAtFullHeatIsOneDegreeForType3AndHalfForType2) {
    const struct {
        int type;
        float limit;
    } cases[] = {{3, 1.0f}, {2, 0.5f}};
    for (auto c : cases) {
        BulletHolder* h = arena.addHolder(4, c.type, 0, game->player, 45.0f);
        float widest = 0;
        for (int i = 0; i < 400; i++) {
            clearBullets(h);
            h->cooldown = 0;
            // Set again before each shot, because fire and its cooling would otherwise move the
            // heat away from the value under test.
            h->heat = 1000;
            h->fire();
            float dev = std::fabs(h->bullets[0].heading - 45.0f);
            EXPECT_LE(dev, c.limit + 1e-4);
            widest = std::max(widest, dev);
        }
        // The upper limit alone would also pass with no spread at all, so the widest of the 400
        // shots must come within a tenth of it.
        EXPECT_GT(widest, 0.9f * c.limit) << "type " << c.type;
    }
}

// Three slots take the first three bullets of a five-bullet volley, at -20, -10 and 0; the last
// two are dropped. Burst, cooldown and heat count the volley as fired all the same, so a full pool
// doesn't change the weapon's rhythm.
TEST_F(Weapons, FullPoolLosesBulletsButCountersAdvance) {
    BulletHolder* h = arena.addHolder(3, 1, 0, game->player, 0.0f);
    h->fire();
    std::vector<float> got = volleyOffsets(h);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_NEAR(got[0], -20, 1e-4);
    EXPECT_NEAR(got[1], -10, 1e-4);
    EXPECT_NEAR(got[2], 0, 1e-4);
    EXPECT_EQ(h->burstCount, 1);
    EXPECT_EQ(h->cooldown, 6);
    EXPECT_EQ(h->heat, 50);

    h->cooldown = 0;
    h->fire(); // no free slot at all
    EXPECT_EQ(arena.activeBullets(h), 3);
    EXPECT_EQ(h->burstCount, 2);
    EXPECT_EQ(h->cooldown, 6);
    EXPECT_EQ(h->heat, 100);

    BulletHolder* repair = arena.addHolder(1, 10, 0, game->player);
    Machine* other = arena.addMachine(4, 1, 500, 0);
    (void)other;
    repair->fire();
    ASSERT_EQ(repair->bullets[0].target, other);
    // Cleared by hand so that a second assignment would show. The refused launch must not write a
    // target into the bullet that already fills the slot.
    repair->bullets[0].target = nullptr;
    repair->cooldown = 0;
    repair->fire(); // pool full: nobody is given the target
    EXPECT_EQ(repair->bullets[0].target, nullptr);
    EXPECT_EQ(repair->cooldown, 120);
}

TEST_F(Weapons, MissileRestsInItsFirstFrameAndTurnsHardestAtThirtyPercentOfLife) {
    BulletHolder* h = arena.addHolder(1, 4, 0, game->player, 0.0f);
    // So distant that the missile, at 30 units a frame at most, stays nowhere near it during the
    // 120 moves.
    Machine* t = arena.addMachine(4, 1, 0, 50000);
    Bullet* b = h->launch(h->position, zero, 0.0f);
    ASSERT_NE(b, nullptr);
    b->target = t; // far off to the left, so it turns left every frame
    // The first update leaves the bullet where it was launched, with its heading unchanged, which
    // is why the loop below counts from move 2.
    h->update();
    EXPECT_EQ(b->position[0], 0.0f);
    EXPECT_EQ(b->position[1], 0.0f);
    EXPECT_EQ(b->heading, 0.0f);

    float bestTurn = 0;
    int bestMove = 0;
    float lastHeading = b->heading;
    for (int move = 2; move <= 120; move++) {
        h->update();
        float turn = b->heading - lastHeading;
        lastHeading = b->heading;
        float v = std::hypot(b->velocity[0], b->velocity[1]);
        if (move < 55) {
            EXPECT_LT(v, 30.0f) << move;
        }
        // The strict comparison keeps the earliest move among equal turns.
        if (turn > bestTurn) {
            bestTurn = turn;
            bestMove = move;
        }
    }
    // 126 of 180 frames left on the 55th move: boost 1, turn 2.0 x 0.7.
    EXPECT_EQ(bestMove, 55);
    EXPECT_NEAR(bestTurn, 1.4f, 1e-4);
    EXPECT_NEAR(std::hypot(b->velocity[0], b->velocity[1]), 30.0f, 1e-3);
}

// The cases fix the edges of the cone. Distances of 200 and 2500 are both outside, 201 and 2499
// inside; at 1000 ahead, 499 to either side is accepted and 501 is not, so the half-width is half
// the forward distance.
TEST_F(Weapons, AcquireTargetPicksTheNearestInsideTheForwardCone) {
    const struct {
        float x, y;
        bool chosen;
    } cases[] = {
        {150, 0, false},   {200, 0, false},   {201, 0, true},     {2499, 0, true},
        {2500, 0, false},  {1000, 499, true}, {1000, 501, false}, {1000, -499, true},
        {-1000, 0, false}, {0, 1000, false},
    };
    for (auto c : cases) {
        // An arena for each case leaves its machine as the sole candidate, so no result depends on
        // the one before.
        MachineArena local;
        BulletHolder* h = local.addHolder(4, 4, 0, local.game->player, 0.0f);
        Machine* m = local.addMachine(4, 1, c.x, c.y);
        EXPECT_EQ(h->acquireTarget(false) == m, c.chosen) << c.x << ", " << c.y;
    }

    BulletHolder* h = arena.addHolder(4, 4, 0, game->player, 0.0f);
    Machine* wreck = arena.addMachine(4, 1, 300, 0);
    wreck->wrecked = 1;
    arena.addMachine(2, 1, 310, 0); // difficulty targets are never chosen
    arena.addMachine(4, 0, 320, 0); // own team
    Machine* far = arena.addMachine(4, 1, 900, 0);
    Machine* near = arena.addMachine(4, 2, 600, 0);
    Machine* tie = arena.addMachine(4, 1, 600, 0);
    EXPECT_EQ(h->acquireTarget(false), near); // nearest; on a tie the earlier stays
    (void)far;
    (void)tie;

    // Any other: the last eligible machine in chain order, cone or not.
    Machine* behind = arena.addMachine(4, 1, -5000, 0);
    EXPECT_EQ(h->acquireTarget(true), behind);
    // An owner is never its own target, so the choice falls back to the eligible machine added
    // before it.
    h->owner = behind;
    EXPECT_EQ(h->acquireTarget(true), tie);
}

TEST_F(Weapons, BulletModelsScaleThePoolRadiusOnEveryRebuild) {
    const struct {
        int type;
        float radius, tip, halfWidth;
    } cases[] = {
        {1, 5, 10, 7.5f}, {2, 5, 10, 4},   {7, 5, 10, 7.5f}, {4, 10, 40, 8},
        {5, 10, 40, 8},   {8, 80, 80, 64}, {10, 5, 10, 4},
    };
    for (auto c : cases) {
        BulletHolder* h = arena.addHolder(3, c.type, 0, game->player);
        EXPECT_FLOAT_EQ(h->radius, c.radius) << c.type;
        EXPECT_FLOAT_EQ(h->bullets[2].radius, c.radius) << c.type;
        // Vertices have three floats each: index 0 is the x of the nose, 4 the y of the second
        // vertex and 6 the x of the third, level with the tail. The last index leads back to the
        // nose.
        ASSERT_EQ(h->vertexCount, 5);
        ASSERT_EQ(h->indexCount, 6);
        EXPECT_FLOAT_EQ(h->vertices[0], c.tip) << c.type;
        EXPECT_FLOAT_EQ(h->vertices[4], c.halfWidth) << c.type;
        EXPECT_FLOAT_EQ(h->vertices[6], -c.tip) << c.type;
        EXPECT_EQ(h->indices[5], 0);
    }
    // The factor applies again on each call, as when the stage changes a type.
    BulletHolder* h = arena.addHolder(3, 4, 0, game->player);
    // Type 4 doubles the radius: 5 became 10 when the holder was made and becomes 20 here. Type 2
    // has a factor of 1, so changing to it keeps 20 and does not go back to 5.
    h->setBulletType(4);
    EXPECT_FLOAT_EQ(h->bullets[0].radius, 20.0f);
    h->setBulletType(2);
    EXPECT_FLOAT_EQ(h->bullets[0].radius, 20.0f);
}

TEST_F(Weapons, RangeLinesSpanTheBulletsReach) {
    BulletHolder* gun = arena.addHolder(1, 2, 0, game->player);
    ASSERT_EQ(gun->lineVertexCount, 3);
    // The gun's reach is 60 frames at 50 units, 3000 in all, and the middle vertex lies at nine
    // tenths of it. Colours have four floats a vertex, so index 11 is the alpha at the far end,
    // faded to 0.
    EXPECT_FLOAT_EQ(gun->lineVertices[3], 54 * 50.0f);
    EXPECT_FLOAT_EQ(gun->lineVertices[6], 60 * 50.0f);
    EXPECT_FLOAT_EQ(gun->lineColours[2], 0.8f); // the blue line of the long gun
    EXPECT_FLOAT_EQ(gun->lineColours[11], 0.0f);

    BulletHolder* twin = arena.addHolder(1, 6, 0, game->player);
    ASSERT_EQ(twin->lineVertexCount, 6);
    ASSERT_EQ(twin->lineIndexCount, 6);
    // The left-hand line is walked from its far end back to the gun.
    const uint16_t order[6] = {0, 1, 2, 5, 4, 3};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(twin->lineIndices[i], order[i]);
    const double a = 10.0 * kRadPerDeg;
    EXPECT_FLOAT_EQ(twin->lineVertices[1], -20.0f); // right-hand line first
    // The lines follow the twin shots 10 degrees outwards: the right-hand one ends near (2954,
    // -541), the left-hand one at the mirrored height, near 541.
    EXPECT_NEAR(twin->lineVertices[6], 3000 * std::cos(a), 1e-2);
    EXPECT_NEAR(twin->lineVertices[7], -20 - 3000 * std::sin(a), 1e-2);
    EXPECT_FLOAT_EQ(twin->lineVertices[10], 20.0f);
    EXPECT_NEAR(twin->lineVertices[16], 20 + 3000 * std::sin(a), 1e-2);

    const struct {
        int type;
        bool shown;
    } shown[] = {{1, false}, {2, true},  {3, true}, {4, false}, {5, false},
                 {6, true},  {7, false}, {8, true}, {9, false}, {10, false}};
    for (auto c : shown)
        EXPECT_EQ(arena.addHolder(1, c.type, 0, game->player)->showRangeLine, c.shown) << c.type;
}

TEST_F(Weapons, FiringFlyingAndHittingNeverAllocate) {
#ifndef KESTRO_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "allocations are counted only without AddressSanitizer";
#endif
    Player* p = game->player;
    p->position[1] = 0;
    p->heading = 0;
    Machine* m = arena.addMachine(4, 1, 300, 0);
    // Enough hit points to last the 300 frames, so hits keep happening throughout the measurement.
    m->hp = m->maxHp = 1000000;
    Machine* ally = arena.addMachine(4, 0, 600, 0);
    long probe = allocations.load();
    BulletHolder* fan = arena.addHolder(100, 9, 1, ally, 180.0f);
    // Proves that the counter works in this build. Without it, the zero difference at the end
    // could also come from a counter that never moves.
    ASSERT_GT(allocations.load(), probe); // the counter sees the pool being made
    // Taken after the pools exist, because only the firing and flying may not allocate.
    long before = allocations.load();
    for (int frame = 0; frame < 300; frame++) {
        p->controls = KEY_Z | KEY_X;
        p->update();
        fan->fire();
        fan->update();
    }
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_LT(m->hp, 1000000); // the walk really hit something
}

// The radii add up to 25, and the sweep runs from the bullet along its heading for the given
// reach. With a reach of 50, machines on the line from -25 to 75 are hit, ends included, while one
// 25 to the side is missed. With no reach, a distance of exactly 25 misses: (17, 17) is 24.04 away
// and hits, (18, 18) is 25.46 away.
TEST_F(Weapons, HitTestSweepsTheNextFrameOfFlight) {
    BulletHolder* h = arena.addHolder(1, 2, 0, game->player); // bullet radius 5
    Bullet* b = &h->bullets[0];
    b->heading = 0;
    b->refreshDirection();
    Machine* m = arena.addMachine(4, 1, 0, 0, 20); // R = 25
    const struct {
        float x, y, reach;
        bool hit;
    } cases[] = {
        {-25, 0, 50, true},     {-25.01f, 0, 50, false}, {75, 0, 50, true},
        {75.01f, 0, 50, false}, {30, 24.99f, 50, true},  {30, 25, 50, false},
        {30, -25, 50, false},   {24.99f, 0, 0, true},    {25, 0, 0, false},
        {17, 17, 0, true},      {18, 18, 0, false},
    };
    for (auto c : cases) {
        m->position[0] = c.x;
        m->position[1] = c.y;
        EXPECT_EQ(h->hitTest(b, m, c.reach), c.hit) << c.x << ", " << c.y << " reach " << c.reach;
    }
}

TEST_F(Weapons, BulletOnItsLastFrameStillHitsAndOneBulletHitsEveryOverlappingMachine) {
    BulletHolder* h = arena.addHolder(4, 2, 0, game->player, 0.0f);
    Machine* a = arena.addMachine(4, 1, 60, 0);
    Machine* b = arena.addMachine(4, 1, 70, 5);
    Bullet* shot = h->launch(h->position, zero, 0.0f);
    // On its last frame the bullet still deals its 20 to each machine it overlaps, 500 to 480, and
    // is gone after the same update.
    shot->lifeLeft = 1;
    h->update();
    EXPECT_EQ(shot->active, 0);
    EXPECT_EQ(a->hp, 480);
    EXPECT_EQ(b->hp, 480);
}

// Owner and machine stand 5 units to either side of the bullet's path, so both are within its
// reach. The owner's full hit points therefore show that it is spared, which matters most for team
// 2, whose shots do hit others of that team.
TEST_F(Weapons, HoldersHitOtherTeamsAndNeutralsHitEveryoneButTheirOwner) {
    for (int holderTeam = 0; holderTeam < 3; holderTeam++) {
        for (int machineTeam = 0; machineTeam < 3; machineTeam++) {
            MachineArena local;
            Machine* owner = local.addMachine(4, holderTeam, 60, -5);
            Machine* m = local.addMachine(4, machineTeam, 60, 5);
            BulletHolder* h = local.addHolder(4, 2, holderTeam, owner, 0.0f);
            h->launch(h->position, zero, 0.0f);
            h->update();
            bool hit = m->hp < 500;
            EXPECT_EQ(hit, holderTeam == 2 || holderTeam != machineTeam)
                << "holder " << holderTeam << " machine " << machineTeam;
            EXPECT_EQ(owner->hp, 500);
        }
    }
}

// The comments in the table give the scores. For the fuel target, a kind 4 victim adds 300 and a
// kind 13 victim 120, doubled on difficulty 2, and the sum stops at 5400: 5300 + 300 gives 5400.
// The ally's kind 14 victim adds 240 on difficulty 2.
TEST_F(Weapons, KillAwardDependsOnTheShooterAndTheDifficulty) {
    const struct {
        const char* name;
        bool byPlayer;
        int ownerTeam, difficulty, victimKind, value, fuelTarget;
        int score, fuelTargetAfter;
    } cases[] = {
        // 10 x trunc(2700 / 5400 x 100 + 5); fuel + 60 x 5
        {"player", true, 0, 1, 4, 100, 1000, 550, 1300},
        {"player easy", true, 0, 2, 4, 100, 1000, 550, 1600},
        {"player ground target", true, 0, 1, 13, 100, 1000, 550, 1120},
        {"player tank capped", true, 0, 1, 4, 100, 5300, 550, 5400},
        // 10 x trunc(55 x 0.6); the player is refuelled only on EASY
        {"ally", false, 0, 1, 4, 55, 1000, 330, 1000},
        {"ally easy", false, 0, 2, 14, 55, 1000, 330, 1240},
        {"hostile", false, 1, 2, 4, 55, 1000, 0, 1000},
        {"neutral", false, 2, 2, 4, 55, 1000, 0, 1000},
    };
    for (auto c : cases) {
        MachineArena local;
        Game* g = local.game;
        g->difficulty = c.difficulty;
        g->player->fuel = 2700;
        g->player->fuelTarget = c.fuelTarget;
        Machine* owner = c.byPlayer ? g->player : local.addMachine(4, c.ownerTeam, 0, -300);
        // The victim is put on a team the shooter can hit: 0 for a shooter of team 1, otherwise 1.
        Machine* victim = local.addMachine(c.victimKind, c.ownerTeam == 1 ? 0 : 1, 60, 0);
        // One hit is enough, so the award is given exactly once.
        victim->hp = 1;
        victim->value = c.value;
        BulletHolder* h = local.addHolder(4, 2, c.ownerTeam, owner, 0.0f);
        h->launch(h->position, zero, 0.0f);
        h->update();
        ASSERT_EQ(victim->wrecked, 1) << c.name;
        EXPECT_EQ(g->score, c.score) << c.name;
        EXPECT_EQ(g->player->fuelTarget, c.fuelTargetAfter) << c.name;
    }
}

TEST_F(Weapons, MissileAlertOnlyWhileTheTargetIsAhead) {
    BulletHolder* h = arena.addHolder(2, 10, 0, game->player, 0.0f);
    Machine* ahead = arena.addMachine(4, 1, 3000, 0);
    Machine* behind = arena.addMachine(4, 1, -3000, 0);
    // Two slots hold both launches, so neither returns null here. Both targets are too far off to
    // be hit in this update, which leaves the alert as the one effect to see.
    h->launch(h->position, zero, 0.0f)->target = ahead;
    h->launch(h->position, zero, 0.0f)->target = behind;
    h->update();
    EXPECT_TRUE(ahead->missileAlert);
    EXPECT_FALSE(behind->missileAlert);
}

// Target pointers are kept valid by the wreck delay: a homing missile drops a
// wrecked target on its next move, long before the wreck is removed, and a
// repair shot (60 frames) dies before its wrecked target (120 frames).
TEST_F(Weapons, TargetsOutliveNoBulletThatPointsAtThem) {
    game->player->next = game->enemies;
    Enemy* e = game->enemies->spawn(game->player, 4, 0, 1, 0, 20000, 0, 0, 0, 0, 100, 0);
    ASSERT_NE(e, nullptr);
    BulletHolder* missiles = arena.addHolder(1, 4, 0, game->player, 0.0f);
    BulletHolder* repair = arena.addHolder(1, 10, 0, game->player, 0.0f);
    Bullet* missile = missiles->launch(missiles->position, zero, 0.0f);
    missile->target = e;
    Bullet* shot = repair->launch(repair->position, zero, 180.0f);
    shot->target = e;

    e->hp = 0;
    // With the hit points already at 0, a hit without a bullet turns the machine into a wreck and
    // leaves the bullets under test untouched.
    e->takeHit(nullptr);
    ASSERT_EQ(e->wrecked, 1);
    missiles->update();
    repair->update();
    EXPECT_EQ(missile->target, nullptr);
    // The repair shot keeps pointing at the wreck, so the wreck must outlast the shot. The loop
    // below checks that it does.
    EXPECT_EQ(shot->target, e);

    // Starts at 1 for the update already made above. The limit of 200 ends the test if the wreck
    // is never removed.
    int frames = 1;
    while (game->enemies->nextEnemy) {
        missiles->update();
        repair->update();
        game->enemies->updateEnemies();
        if (shot->active) {
            EXPECT_EQ(shot->target, e);
        }
        ASSERT_LT(++frames, 200);
    }
    EXPECT_FALSE(shot->active);
    EXPECT_TRUE(missile->active); // 180 frames of life, still flying after the removal
    // Flies the missile on after its old target has gone, to check that the dropped pointer
    // doesn't come back.
    for (int i = 0; i < 60; i++)
        missiles->update();
    EXPECT_EQ(missile->target, nullptr);
}

// Draws real holders and reads the pixels back. World origin is pixel (320, 240), with y pointing
// up.
class WeaponDrawing : public GlTest {
  protected:
    MachineArena arena;
    const float zero[3] = {0, 0, 0};

    void SetUp() override {
        GlTest::SetUp();
        // A skip in the base class does not end this function by itself; without the return, the
        // GL calls would run after the test was skipped.
        if (IsSkipped()) return;
        glEnableClientState(GL_VERTEX_ARRAY);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    // The height is three quarters of the width, which keeps world units square on the 640 by 480
    // picture. Modelview is current again on return, as SetUp left it.
    void worldSpan(float halfWidth) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-halfWidth, halfWidth, -halfWidth * 0.75, halfWidth * 0.75, -1, 1);
        glMatrixMode(GL_MODELVIEW);
    }
};

TEST_F(WeaponDrawing, BulletsAreDrawnTurnedToTheirHeading) {
    worldSpan(320); // one world unit per pixel
    BulletHolder* h = arena.addHolder(2, 8, 0, arena.game->player);
    const float red[4] = {1, 0, 0, 1};
    std::copy(red, red + 4, h->colour);
    const float along[3] = {100, 0, 0};
    const float up[3] = {0, 150, 0};
    h->launch(along, zero, 0.0f);
    h->launch(up, zero, 90.0f);
    h->draw();
    EXPECT_EQ(pixel(320 + 100, 240).r, 255);
    EXPECT_EQ(pixel(320 + 140, 240 + 50).r, 255); // 160 long, 128 wide
    EXPECT_EQ(pixel(320 + 170, 240 + 50).r, 0);   // beside the pointed nose
    // 70 units up lies along the nose of the turned bullet. Unturned, it would be 70 to the side
    // and outside the half-width of 64.
    EXPECT_EQ(pixel(320, 240 + 150 + 70).r, 255);
    // The first bullet starts at x = 20 and the second at y = 70, so the origin stays empty.
    EXPECT_EQ(pixel(320, 240).r, 0);
    EXPECT_EQ(pixel(320 + 150, 240 + 150).r, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(WeaponDrawing, RangeLineFadesAlongTheReachAndRestoresTheState) {
    worldSpan(4000); // 12.5 world units per pixel
    BulletHolder* cannon = arena.addHolder(1, 8, 0, arena.game->player);
    BulletHolder* spread = arena.addHolder(1, 1, 0, arena.game->player);
    // Comes before the cannon's line, while the picture is still empty, so that a lit pixel could
    // only come from the spread gun.
    spread->drawRangeLine(); // no range line for the spread gun
    EXPECT_EQ(pixel(360, 240).r, 0);
    cannon->drawRangeLine();
    // The cannon reaches 60 frames at 60 units, 3600 in all, so both samples lie on the line, the
    // second close to its faded end.
    int nearEnd = pixel(320 + 40, 240).r; // 500 units out
    int farEnd = pixel(320 + 260, 240).r; // 3250 units out
    EXPECT_GT(nearEnd, 60);
    EXPECT_GT(nearEnd, farEnd);
    // 3 pixels off the axis is inside the 9-pixel line and 10 is outside.
    EXPECT_GT(pixel(360, 243).r, 0); // 9 pixels wide
    EXPECT_EQ(pixel(360, 250).r, 0);
    EXPECT_EQ(pixel(320 - 40, 240).r, 0);
    // Line width and colour array must be back at their defaults, or whatever is drawn next would
    // inherit them.
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.0f);
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
