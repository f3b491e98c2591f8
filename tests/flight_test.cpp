// The flight model and the player's fuel, driven frame by frame through
// control words on real machines in a real Game.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/game.h"
#include "machines/enemy.h"
#include "machines/machine.h"
#include "machines/player.h"
#include "projectiles/bullet.h"
#include "support/test_game.h"

namespace {

class FlightTest : public ::testing::Test {
  protected:
    // Main fire is refused in the other game states tested below. The member tg is built before
    // SetUp() runs, so the game exists by then.
    void SetUp() override { theGame->state = Playing; }
    TestGame tg;
};

// Number of generator steps between two states (each holder's fire draws one
// number per call, so this counts fire requests).
int drawsBetween(XorShift128 before, const XorShift128& after) {
    // Steps a copy, since before is passed by value, until it equals the later state. Equal states
    // give 0, and no match within 63 steps gives -1, which matches none of the expected counts.
    for (int n = 0; n < 64; ++n) {
        if (before.x == after.x && before.y == after.y && before.z == after.z &&
            before.w == after.w) {
            return n;
        }
        before.next();
    }
    return -1;
}

int steerCountingDraws(Machine& m) {
    // The copy must be taken before steer(), which advances the shared generator when a holder is
    // asked to fire.
    XorShift128 before = sharedRandom;
    m.steer();
    return drawsBetween(before, sharedRandom);
}

// The shortened pi is off by less than 1e-6, far below the tolerances used with it.
constexpr double kDegToRad = 3.141592 / 180.0;

} // namespace

TEST(Approach, StepsTowardsTargetWithoutOvershoot) {
    // Covers both directions and the clamp: 9.9 with a step of 0.2 stops at 10 and not 10.1, and
    // 0.5 with a step of 1 stops at 0 without changing sign.
    struct Case {
        float v, t, s, expected;
    } cases[] = {
        {5.0f, 10.0f, 0.2f, 5.2f},   {9.9f, 10.0f, 0.2f, 10.0f}, {5.0f, 0.0f, 1.0f, 4.0f},
        {0.5f, 0.0f, 1.0f, 0.0f},    {-0.5f, 0.0f, 1.0f, 0.0f},  {3.0f, 3.0f, 1.0f, 3.0f},
        {-2.0f, -3.0f, 0.2f, -2.2f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(approach(c.v, c.t, c.s), c.expected) << c.v << " -> " << c.t;
    }
}

TEST_F(FlightTest, LeftFromRestBuildsTurnRateAndSlidesSideways) {
    Machine m; // shape 0, speed 5, heading 90
    m.controls = KEY_LEFT;
    for (int frame = 1; frame <= 14; ++frame) {
        float h = m.heading;
        float x = m.position[0];
        float y = m.position[1];
        m.steer();
        // The rate grows by 0.2 a frame and reaches its limit of 2.0 in frame 10; the last four
        // frames check that it stays there.
        float expectedRate = frame < 10 ? 0.2f * static_cast<float>(frame) : 2.0f;
        EXPECT_NEAR(m.turnRate, expectedRate, 1e-5) << "frame " << frame;
        EXPECT_LE(m.turnRate, 2.0f);
        // 5 along the old heading plus 5 to its left: speed * sqrt(2) at h + 45.
        double dx = m.position[0] - x;
        // In the first frame, at heading 90, the step is (-5, 5): 5 forward along +y and 5 to the
        // left along -x.
        double dy = m.position[1] - y;
        EXPECT_NEAR(std::hypot(dx, dy), 5.0 * std::sqrt(2.0), 1e-3) << "frame " << frame;
        EXPECT_NEAR(dx, 5.0 * std::cos((h + 45.0) * kDegToRad) * std::sqrt(2.0), 1e-3);
        EXPECT_NEAR(dy, 5.0 * std::sin((h + 45.0) * kDegToRad) * std::sqrt(2.0), 1e-3);
        // The move uses the heading from before the turn, and the new rate is added afterwards.
        // Frame 1 moves at 90 and ends at 90.2.
        EXPECT_FLOAT_EQ(m.heading, h + m.turnRate);
        EXPECT_FLOAT_EQ(m.speed, 5.0f);
    }
    EXPECT_FLOAT_EQ(m.turnRate, 2.0f);
    // The direction vector must belong to the new heading, not to the one the move has just used.
    EXPECT_NEAR(m.direction[0], std::cos(m.heading * kDegToRad), 1e-5);
    EXPECT_NEAR(m.direction[1], std::sin(m.heading * kDegToRad), 1e-5);
}

TEST_F(FlightTest, TurnReversalAndReleaseTables) {
    // A key against the current turn shifts the rate by 1.0 and may cross zero, as from -0.4 to
    // 0.6. A key along the turn, or from rest, adds 0.2. With no key the rate falls by 1.0 and
    // stops at 0. The steps share one machine, so their order matters.
    struct Step {
        int controls;
        float turnRate;
    };
    const std::vector<Step> steps = {
        {KEY_RIGHT, 1.0f}, {KEY_RIGHT, 0.0f}, {KEY_RIGHT, -0.2f}, {KEY_RIGHT, -0.4f},
        {KEY_LEFT, 0.6f},  {KEY_LEFT, 0.8f},  {0, 0.0f},          {0, 0.0f},
    };
    Machine m;
    m.turnRate = 2.0f;
    int frame = 0;
    for (const Step& s : steps) {
        m.controls = s.controls;
        m.steer();
        EXPECT_NEAR(m.turnRate, s.turnRate, 1e-5) << "frame " << ++frame;
    }
    // Right-hand limit.
    m.turnRate = -1.9f;
    m.controls = KEY_RIGHT;
    m.steer();
    EXPECT_FLOAT_EQ(m.turnRate, -2.0f);
}

TEST_F(FlightTest, OnlyShapeZeroSlidesWhenTurning) {
    for (int shape = 0; shape <= 3; ++shape) {
        Machine m;
        // A new machine for each shape starts at the origin, so its position is the step it has
        // made.
        m.shape = shape;
        m.controls = KEY_RIGHT;
        m.steer(); // heading 90: forward is +y, the right-hand slide is +x
        EXPECT_NEAR(m.position[1], 5.0f, 1e-4) << "shape " << shape;
        EXPECT_NEAR(m.position[0], shape == 0 ? 5.0f : 0.0f, 1e-4) << "shape " << shape;
    }
}

TEST_F(FlightTest, SpeedApproachesMaxCruiseAndMin) {
    struct Phase {
        int controls;
        int frames;
        float speedAfter;
    };
    // The phases run on one machine, so each starts at the speed the last one left. The up key
    // adds 0.2 a frame, 25 frames from 5 to 10, and the down key takes off the same. With neither,
    // the speed returns to the cruise value of 5 by 1.0 a frame, from above or below.
    const Phase phases[] = {
        {KEY_UP, 1, 5.2f},   {KEY_UP, 24, 10.0f}, {KEY_UP, 5, 10.0f},  {0, 1, 9.0f},
        {0, 4, 5.0f},        {0, 3, 5.0f},        {KEY_DOWN, 1, 4.8f}, {KEY_DOWN, 24, 0.0f},
        {KEY_DOWN, 3, 0.0f}, {0, 1, 1.0f},
    };
    Machine m;
    for (const Phase& p : phases) {
        m.controls = p.controls;
        for (int i = 0; i < p.frames; ++i) {
            m.steer();
        }
        EXPECT_NEAR(m.speed, p.speedAfter, 1e-4) << "controls " << p.controls;
    }
    // Stopped: braking keeps it in place.
    m.controls = KEY_DOWN;
    // The last phase left a speed of 1.0, which braking removes in five frames, so 30 are ample.
    for (int i = 0; i < 30; ++i) {
        m.steer();
    }
    float y = m.position[1];
    m.steer();
    EXPECT_FLOAT_EQ(m.position[1], y);
}

TEST_F(FlightTest, NegativeMinSpeedFliesBackwards) {
    Machine m;
    m.minSpeed = -3.0f;
    m.controls = KEY_DOWN;
    // From 5 to -3 at 0.2 a frame takes exactly 40 frames.
    for (int i = 0; i < 40; ++i) {
        m.steer();
    }
    EXPECT_FLOAT_EQ(m.speed, -3.0f);
    float y = m.position[1];
    m.steer();
    EXPECT_NEAR(m.position[1] - y, -3.0f, 1e-4); // heading 90: backwards is -y
    EXPECT_NEAR(m.position[0], 0.0f, 1e-3);
}

TEST_F(FlightTest, HoverWithoutArrowsStopsInPlace) {
    Machine m;
    m.hovering = true;
    m.turnRate = 2.0f;
    // Without arrows a hovering machine heads for speed 0, not cruise, by 1.0 a frame. Its
    // position holds even while the speed is still 4.
    const float speeds[] = {4, 3, 2, 1, 0, 0};
    const float rates[] = {1, 0, 0, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        m.steer();
        EXPECT_FLOAT_EQ(m.speed, speeds[i]);
        EXPECT_FLOAT_EQ(m.turnRate, rates[i]);
        EXPECT_FLOAT_EQ(m.position[0], 0.0f);
        EXPECT_FLOAT_EQ(m.position[1], 0.0f);
    }
    // The rate drops from 2 to 1 before it is added, so the heading gains 1 and not 2.
    EXPECT_FLOAT_EQ(m.heading, 91.0f); // only the decaying turn of the first frame
}

TEST_F(FlightTest, HoverArrowsTranslateAndAddUp) {
    // Each arrow adds a step of the full speed, and the sum is not normalised: up with left moves
    // (-5, 5), about 7.07 units. Opposite arrows cancel. Arrows do not turn a hovering machine
    // that has no turn rate, so the heading stays at 90.
    struct Case {
        int controls;
        float dx, dy; // heading 90: forward +y, left -x
    } cases[] = {
        {KEY_UP, 0, 5},
        {KEY_DOWN, 0, -5},
        {KEY_LEFT, -5, 0},
        {KEY_RIGHT, 5, 0},
        {KEY_UP | KEY_LEFT, -5, 5},
        {KEY_DOWN | KEY_RIGHT, 5, -5},
        {KEY_LEFT | KEY_RIGHT, 0, 0},
    };
    for (const Case& c : cases) {
        Machine m;
        m.hovering = true;
        m.controls = c.controls;
        m.steer();
        EXPECT_NEAR(m.position[0], c.dx, 1e-4) << "controls " << c.controls;
        EXPECT_NEAR(m.position[1], c.dy, 1e-4) << "controls " << c.controls;
        EXPECT_FLOAT_EQ(m.heading, 90.0f);
    }
}

TEST_F(FlightTest, HoverDriftsSpeedToCruiseAndKeepsTurning) {
    Machine m;
    m.hovering = true;
    m.speed = 10.0f;
    m.turnRate = 1.5f;
    m.controls = KEY_LEFT;
    m.steer();
    EXPECT_FLOAT_EQ(m.speed, 9.8f);
    EXPECT_FLOAT_EQ(m.turnRate, 1.5f); // a held turn key keeps the old turn
    EXPECT_FLOAT_EQ(m.heading, 91.5f);
    // Shows the order within a frame: the speed has already dropped to 9.8, but the slide still
    // follows the old heading. At 91.5 the x step would be about 0.003 shorter, well outside the
    // tolerance.
    EXPECT_NEAR(m.position[0], -9.8f, 1e-4);
    m.controls = KEY_LEFT | KEY_UP; // two arrows: two steps towards cruise
    // Each held arrow takes 0.2 off the excess speed, so two of them bring 9.8 to 9.4 in one
    // frame.
    m.steer();
    EXPECT_FLOAT_EQ(m.speed, 9.4f);
}

TEST_F(FlightTest, GroundTargetWithoutGunNeverMoves) {
    Machine m;
    m.kind = 13;
    m.shape = 4;
    m.rebuildModel();
    // Arrows and fire keys are held together, so staying put cannot come from a lack of input.
    m.controls = KEY_LEFT | KEY_UP | KEY_Z | KEY_X;
    for (int i = 0; i < 10; ++i) {
        m.update();
    }
    EXPECT_FLOAT_EQ(m.position[0], 0.0f);
    EXPECT_FLOAT_EQ(m.position[1], 0.0f);
    EXPECT_FLOAT_EQ(m.heading, 90.0f);
    EXPECT_FLOAT_EQ(m.turnRate, 0.0f);

    // The same machine with a gun is steered.
    Machine armed;
    armed.kind = 13;
    armed.shape = 4;
    // The gun makes the difference: with the same kind and shape, a single frame of the left key
    // already changes the heading.
    armed.mainWeapon = new BulletHolder(10);
    armed.mainWeapon->setBulletType(3);
    armed.mainWeapon->owner = &armed;
    armed.controls = KEY_LEFT;
    armed.update();
    EXPECT_NE(armed.heading, 90.0f);
}

TEST_F(FlightTest, InertMachineIsNotUpdated) {
    Machine m;
    // Kind 0 is also what a burnt-out wreck becomes. Such a machine must neither move nor count
    // down, so hitFrames stays at 5.
    m.kind = 0;
    m.controls = KEY_UP;
    m.hitFrames = 5;
    m.update();
    EXPECT_FLOAT_EQ(m.position[1], 0.0f);
    EXPECT_EQ(m.hitFrames, 5);
}

TEST_F(FlightTest, UpdateCountdownsAndDeath) {
    Machine m;
    m.kind = 4;
    m.hitFrames = 2;
    // A wreck keeps its kind while hitFrames is above 0 and loses it in the update that brings the
    // counter to 0, here the second one. The shield counter must stop at 0 and not go negative.
    m.wrecked = 1;
    m.shieldFrames = 1;
    m.damageFactor = 0.5f;
    m.update();
    EXPECT_EQ(m.hitFrames, 1);
    EXPECT_EQ(m.shieldFrames, 0);
    EXPECT_EQ(m.kind, 4);
    EXPECT_FLOAT_EQ(m.damageFactor, 0.6f);
    m.update();
    EXPECT_EQ(m.hitFrames, 0);
    EXPECT_EQ(m.kind, 0); // the wreck has burnt out
    EXPECT_EQ(m.shieldFrames, 0);

    // Armour recovers only once the hit is 12 frames old.
    Machine armoured;
    armoured.kind = 4;
    // The age is judged after the countdown: 60 becomes 59 and is too fresh, while 48 becomes 47
    // and lets the factor rise by 0.1.
    armoured.hitFrames = 60;
    armoured.damageFactor = 0.5f;
    armoured.update();
    EXPECT_FLOAT_EQ(armoured.damageFactor, 0.5f);
    armoured.hitFrames = 48;
    armoured.update(); // 47 after the countdown
    EXPECT_FLOAT_EQ(armoured.damageFactor, 0.6f);
}

// The player's fire key: the spread gun for 45 frames, a 15-frame pause, then
// the long gun; every main request also asks the missile holder.
TEST_F(FlightTest, PlayerFireHoldTiming) {
    Player p;
    // The main guns form a linked chain, with the spread gun first and the long gun behind it.
    BulletHolder* spread = p.mainWeapon;
    BulletHolder* longGun = p.mainWeapon->next;
    p.controls = KEY_Z;
    for (int frame = 1; frame <= 70; ++frame) {
        int draws = steerCountingDraws(p);
        // Two draws mean that one main gun and the missile holder were both asked. During the
        // pause neither is, so the count falls to 0.
        if (frame <= 45) {
            EXPECT_EQ(p.activeWeapon, spread) << "frame " << frame;
            EXPECT_EQ(draws, 2) << "frame " << frame;
        } else if (frame <= 60) {
            EXPECT_EQ(draws, 0) << "frame " << frame;
        } else {
            EXPECT_EQ(p.activeWeapon, longGun) << "frame " << frame;
            EXPECT_EQ(draws, 2) << "frame " << frame;
        }
        // The flag stays set through the pause: it follows the held and permitted key, not the
        // shots.
        EXPECT_TRUE(p.firing);
        // Zero heat at the last pause frame shows that the long gun has not been used yet.
        if (frame == 60) {
            EXPECT_EQ(longGun->heat, 0) << "the long gun was asked before frame 61";
        }
    }
    EXPECT_GT(longGun->heat, 0);
    // The counter stops at 60 although the key was held for 70 frames, which keeps the long gun
    // selected for as long as the key is down.
    EXPECT_EQ(p.fireCounter, 60);

    // Letting go for one frame starts over at the spread gun.
    p.controls = 0;
    EXPECT_EQ(steerCountingDraws(p), 0);
    EXPECT_FALSE(p.firing);
    EXPECT_EQ(p.fireCounter, 0);
    p.controls = KEY_Z;
    EXPECT_EQ(steerCountingDraws(p), 2);
    EXPECT_EQ(p.activeWeapon, spread);
}

TEST_F(FlightTest, FirePermissionAndSubFire) {
    // The main key costs two requests, gun and missiles, and the sub key one more to the missiles,
    // so both together give 3. Main fire needs the Playing state and no shield; the sub key works
    // in every case listed. The firing flag follows main fire alone.
    struct Case {
        int state;
        int shieldFrames;
        int controls;
        int draws; // fire requests in one frame
        bool firing;
    } cases[] = {
        {Playing, 0, KEY_Z, 2, true},        {Playing, 0, KEY_Z | KEY_X, 3, true},
        {Playing, 5, KEY_Z, 0, false},       {Playing, 5, KEY_Z | KEY_X, 1, false},
        {GameOver, 0, KEY_Z, 0, false},      {GameOver, 0, KEY_X, 1, false},
        {Title, 0, KEY_Z | KEY_X, 1, false}, {Playing, 0, KEY_X, 1, false},
    };
    for (const Case& c : cases) {
        // A new player for each case starts with a fresh fire counter, so no case depends on the
        // one before.
        Player p;
        theGame->state = c.state;
        p.shieldFrames = c.shieldFrames;
        p.controls = c.controls;
        EXPECT_EQ(steerCountingDraws(p), c.draws)
            << "state " << c.state << " shield " << c.shieldFrames << " controls " << c.controls;
        EXPECT_EQ(p.firing, c.firing);
    }
}

TEST_F(FlightTest, MachinesWithoutHoldersStillFly) {
    Machine m; // kind 1, no chains at all
    m.controls = KEY_Z | KEY_X | KEY_UP;
    for (int i = 0; i < 70; ++i) {
        EXPECT_EQ(steerCountingDraws(m), 0);
    }
    // With no chain to pick from, the active weapon stays null and the held fire key does not
    // count as firing. The speed still climbs to its maximum.
    EXPECT_EQ(m.activeWeapon, nullptr);
    EXPECT_FALSE(m.firing);
    EXPECT_FLOAT_EQ(m.speed, 10.0f);
}

TEST_F(FlightTest, EnemyWaitsForItsFireInterval) {
    Enemy e;
    e.kind = 4;
    e.shape = 1;
    // The key must be held for 30 whole frames, so the first request comes in frame 31 and then
    // repeats in every frame tested.
    e.fireInterval = 30;
    e.mainWeapon = new BulletHolder(10);
    e.mainWeapon->setBulletType(3);
    e.mainWeapon->owner = &e;
    e.mainWeapon->team = 1;
    e.activeWeapon = e.mainWeapon;
    e.controls = KEY_Z;
    for (int frame = 1; frame <= 33; ++frame) {
        int draws = steerCountingDraws(e);
        // One draw and not two, as no missile holder is asked here.
        EXPECT_EQ(draws, frame >= 31 ? 1 : 0) << "frame " << frame;
        EXPECT_EQ(e.firing, frame >= 31) << "frame " << frame;
    }
    // The counter stops at the interval and does not restart after a shot.
    EXPECT_EQ(e.fireCounter, 30);
}

TEST_F(FlightTest, FuelEasesUpToTargetThenDrains) {
    Player* p = theGame->player;
    ASSERT_EQ(p->fuel, 10);
    ASSERT_EQ(p->fuelTarget, 5400);
    p->fly();
    // The fuel climbs by a tenth of the gap, rounded down, plus 1, and then both values drain by
    // 1. Here that is 10 + 539 + 1 - 1 = 549. The extra 1 closes the gap once it is below 10 and
    // the tenth rounds to 0.
    EXPECT_EQ(p->fuel, 549);
    EXPECT_EQ(p->fuelTarget, 5399);
    for (int frame = 2; frame <= 64; ++frame) {
        p->fly();
    }
    EXPECT_LT(p->fuel, p->fuelTarget);
    p->fly(); // frame 65
    // After 65 frames the target has drained to 5400 - 65, and the fuel meets it in this very
    // frame. From here both fall together.
    EXPECT_EQ(p->fuel, 5335);
    EXPECT_EQ(p->fuelTarget, 5335);
    p->fly();
    EXPECT_EQ(p->fuel, 5334);
    EXPECT_EQ(p->hp, 500);

    // A kill raising the target by 300 climbs 31, 27, 25, 22, 20, 18 (before the drain).
    p->fuelTarget += 300;
    // The drain lowers both values alike, so the gap shrinks by the climb alone: 300 gives 31, the
    // remaining 269 gives 27, then 242 gives 25.
    const int climbs[] = {31, 27, 25, 22, 20, 18};
    for (int climb : climbs) {
        int before = p->fuel;
        p->fly();
        EXPECT_EQ(p->fuel - before, climb - 1);
    }
}

TEST_F(FlightTest, EmptyTankDrainsHitPointsAndIsNotRefilled) {
    Player* p = theGame->player;
    // The last unit drains in this frame, and the hit points pay in the same frame: 2 of them,
    // from 500 to 498.
    p->fuel = 1;
    p->fuelTarget = 1;
    p->fly();
    EXPECT_EQ(p->fuel, 0);
    EXPECT_EQ(p->hp, 498);
    EXPECT_EQ(p->hitFrames, 59); // a hit without a bullet, one frame old
    EXPECT_EQ(p->lastHitPower, 0);

    // An empty tank freezes both values. The fuel does not climb towards the new target, and the
    // target does not drain.
    p->fuelTarget = 3000; // a kill after the tank ran dry
    p->fly();
    EXPECT_EQ(p->fuel, 0);
    EXPECT_EQ(p->fuelTarget, 3000);
    EXPECT_EQ(p->hp, 496);
}

TEST_F(FlightTest, FuelDrainFromOneHitPointWrecks) {
    Player* p = theGame->player;
    p->fuel = 0;
    // The drain of 2 is more than what is left, so the result must stop at 0 and not become -1.
    // Reaching 0 also wrecks the machine and ends the game at once.
    p->hp = 1;
    p->fly();
    EXPECT_EQ(p->hp, 0);
    EXPECT_EQ(p->wrecked, 1);
    EXPECT_EQ(theGame->state, GameOver);
    p->fly(); // no further drain once at 0
    EXPECT_EQ(p->hp, 0);
}

TEST_F(FlightTest, PlayerConstruction) {
    Player p;
    ASSERT_NE(p.mainWeapon, nullptr);
    // Asserted, because the checks below follow these pointers and would crash on null.
    ASSERT_NE(p.mainWeapon->next, nullptr);
    ASSERT_NE(p.subWeapon, nullptr);
    EXPECT_EQ(p.mainWeapon->next->next, nullptr);
    EXPECT_EQ(p.subWeapon->next, nullptr);
    // The order is that of the tables below: the two main guns along the chain, then the missile
    // holder with its ten slots.
    BulletHolder* holders[] = {p.mainWeapon, p.mainWeapon->next, p.subWeapon};
    const int types[] = {1, 2, 4};
    const int slots[] = {100, 100, 10};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(holders[i]->bulletType, types[i]);
        EXPECT_EQ(holders[i]->slotCount, slots[i]);
        // The holder must point back at this very player, not at the one the game owns. Team 0
        // sets it apart from the enemy's gun above, which is given team 1.
        EXPECT_EQ(holders[i]->owner, &p);
        EXPECT_EQ(holders[i]->team, 0);
        EXPECT_FLOAT_EQ(holders[i]->colour[1], 0.94f);
    }
    EXPECT_EQ(p.kind, 1);
    EXPECT_EQ(p.blastRadius, 120);
    EXPECT_EQ(p.maxFuel, 5400);
    EXPECT_FLOAT_EQ(p.heading, 90.0f);
    // Heading 90 points along +y, so the direction must already agree with it before the first
    // steer().
    EXPECT_NEAR(p.direction[1], 1.0f, 1e-6);
}
