// The enemy list on a real Game: spawning by kind, list order, the per-frame
// walk with removal and its end-of-game sweeps, and the chain queries.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/game.h"
#include "machines/enemy.h"
#include "machines/player.h"
#include "projectiles/bullet.h"
#include "support/enemy_game.h"
#include "world/field.h"

namespace {

// Puts the player at the origin, so headings and distances in the tests follow from the spawn
// coordinates alone. The head is the permanent first node of the enemy list; spawned machines are
// linked behind it.
class EnemyList : public EnemyGameTest {
  protected:
    void SetUp() override {
        // The base set-up has to run first, because g->player is used right after it.
        EnemyGameTest::SetUp();
        g->player->position[0] = 0.0f;
        g->player->position[1] = 0.0f;
    }

    // A plain hostile fighter away from the player.
    Enemy* spawnPlain(int kind = 4, int flags = 0, int team = 1, float x = 0.0f,
                      float y = 3000.0f) {
        // The 100 is the hit points, and the last argument keeps the machine out of the objective
        // count; tests that need an objective call spawn themselves and pass 1.
        return head->spawn(g->player, kind, flags, team, x, y, 0.0f, 5.0f, 2.0f, 0, 100, 0);
    }

    // The enemy list from the first node after the head, checked for
    // consistent links on the way.
    std::vector<Enemy*> listed() {
        std::vector<Enemy*> out;
        // Two chains are checked together: next starts at the player and runs through the head,
        // while nextEnemy starts at the head. The checks are EXPECTs because an ASSERT cannot be
        // used in a function that returns a value.
        EXPECT_EQ(g->player->next, head);
        EXPECT_EQ(head->next, head->nextEnemy);
        // Starting from the head means the first listed machine must point back to the head, not
        // to null. At the last machine the next check also proves that next is null.
        Enemy* prev = head;
        for (Enemy* e = head->nextEnemy; e; e = e->nextEnemy) {
            EXPECT_EQ(e->prevEnemy, prev);
            EXPECT_EQ(e->next, e->nextEnemy);
            out.push_back(e);
            prev = e;
        }
        return out;
    }
};

// Null is a valid argument and gives 0, which is how machines without weapons are counted.
int holderCount(const BulletHolder* h) {
    int n = 0;
    for (; h; h = h->next)
        n += 1;
    return n;
}

TEST_F(EnemyList, HeadIsAnInertNeutralWithTheEnemyColours) {
    // A wreck whose delay has run out also gets kind 0, so the kind alone does not tell the head
    // from a spent wreck.
    EXPECT_EQ(head->kind, 0);
    EXPECT_EQ(head->team, 2);
    EXPECT_EQ(head->fireInterval, 30);
    EXPECT_EQ(head->target, nullptr);
    EXPECT_FLOAT_EQ(head->lineColour[1], 0.94f);
    EXPECT_FLOAT_EQ(head->fillColour[0], 0.6f);
}

TEST_F(EnemyList, PlainSpawnsAppendAtTheTail) {
    Enemy* a = spawnPlain();
    Enemy* b = spawnPlain();
    Enemy* c = spawnPlain();
    Enemy* d = spawnPlain();
    EXPECT_EQ(c->next, d);
    EXPECT_EQ(c->nextEnemy, d);
    EXPECT_EQ(d->nextEnemy, nullptr);
    EXPECT_EQ(listed(), (std::vector<Enemy*>{a, b, c, d}));
}

TEST_F(EnemyList, GroundSpawnsGoRightBehindTheHeadInReverseOrder) {
    Enemy* x = spawnPlain();
    Enemy* a = spawnPlain(13, 32, 1, 100.0f, 200.0f);
    Enemy* b = spawnPlain(14, 32, 1, -300.0f, 400.0f);
    Enemy* y = spawnPlain();
    // Each ground spawn is linked directly behind the head, so b, the later one, comes before a.
    // The flyers x and y are added at the tail and keep their order.
    EXPECT_EQ(listed(), (std::vector<Enemy*>{b, a, x, y}));

    // Ground objects drive both ways at up to their speed and never cruise.
    EXPECT_FLOAT_EQ(a->maxSpeed, 5.0f);
    EXPECT_FLOAT_EQ(a->minSpeed, -5.0f);
    EXPECT_FLOAT_EQ(a->cruiseSpeed, 0.0f);
    EXPECT_FLOAT_EQ(a->speed, 5.0f);

    // Each marks its ground cell grey.
    for (const Enemy* e : {a, b}) {
        const int cell = g->field->cellIndexAt(e->position[0], e->position[1]);
        // Off the field the index is -1, so the test must stop here before the index is used to
        // address the map. A cell takes four bytes, hence the factor 4 below.
        ASSERT_GE(cell, 0);
        const uint8_t* c = g->field->mapColours + 4 * cell;
        EXPECT_EQ(c[0], 100);
        EXPECT_EQ(c[1], 100);
        EXPECT_EQ(c[2], 100);
        EXPECT_EQ(c[3], 255);
    }
}

TEST_F(EnemyList, GroundSpawnOffTheFieldPaintsNothing) {
    const int cells = g->field->mapColumns * g->field->mapRows;
    // Copies the whole colour map, so a stray write to any cell shows up in the comparison at the
    // end.
    std::vector<uint8_t> before(g->field->mapColours, g->field->mapColours + 4 * cells);
    Enemy* e = spawnPlain(13, 32, 1, 1.0e7f, 1.0e7f);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(g->field->cellIndexAt(1.0e7f, 1.0e7f), -1);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), g->field->mapColours));
}

TEST_F(EnemyList, HeadingPointsAtThePlayerExceptForAllies) {
    g->player->position[0] = 100.0f;
    g->player->position[1] = 100.0f;
    // The target argument does not steer the initial heading.
    Enemy* decoy = spawnPlain(4, 0, 1, 5000.0f, 0.0f);
    // The player is straight up from here, from (100, -900) to (100, 100), which gives 90 degrees.
    // Aiming at the decoy at (5000, 0) would give about 10 degrees.
    Enemy* e = head->spawn(decoy, 4, 0, 1, 100.0f, -900.0f, 0.0f, 5.0f, 2.0f, 0, 100, 0);
    EXPECT_EQ(e->target, decoy);
    EXPECT_NEAR(e->heading, 90.0f, 1e-4f);
    EXPECT_NEAR(e->direction[1], 1.0f, 1e-6f);
    // The offset to the player is (-1000, -1000). The expected angle is the signed one, -135 and
    // not 225.
    Enemy* w = spawnPlain(4, 0, 1, 1100.0f, 1100.0f);
    EXPECT_NEAR(w->heading, -135.0f, 1e-3f);

    // Pointing at the player from here would give about 174 degrees.
    Enemy* ally = spawnPlain(4, 0, 0, 1100.0f, 0.0f);
    EXPECT_FLOAT_EQ(ally->heading, 90.0f);
}

TEST_F(EnemyList, AlliesSwapRedAndBlueOfBothColours) {
    // Green is not part of the swap, so the 0.94 matches the head's. The head's fill red of 0.6
    // turns up here as the fill blue.
    Enemy* ally = spawnPlain(4, 0, 0);
    EXPECT_FLOAT_EQ(ally->lineColour[0], 0.9f);
    EXPECT_FLOAT_EQ(ally->lineColour[1], 0.94f);
    EXPECT_FLOAT_EQ(ally->lineColour[2], 1.0f);
    EXPECT_FLOAT_EQ(ally->fillColour[0], 0.2f);
    EXPECT_FLOAT_EQ(ally->fillColour[2], 0.6f);
    // Holders take the line colour after the swap.
    EXPECT_FLOAT_EQ(ally->mainWeapon->colour[0], 0.9f);
    EXPECT_FLOAT_EQ(ally->mainWeapon->colour[2], 1.0f);

    Enemy* eliteAlly = spawnPlain(4, 2, 0);
    EXPECT_FLOAT_EQ(eliteAlly->lineColour[0], 0.6f);
    EXPECT_FLOAT_EQ(eliteAlly->lineColour[2], 1.0f);
    EXPECT_FLOAT_EQ(eliteAlly->fillColour[0], 0.2f);
    EXPECT_FLOAT_EQ(eliteAlly->fillColour[2], 0.5f);

    Enemy* turret = spawnPlain(15, 32, 1);
    EXPECT_FLOAT_EQ(turret->lineColour[0], 0.3f);
    EXPECT_FLOAT_EQ(turret->fillColour[0], 0.5f);
    // The block has the turret's two red values the other way round: 0.5 for the line and 0.3 for
    // the fill.
    Enemy* block = spawnPlain(13, 32, 1);
    EXPECT_FLOAT_EQ(block->lineColour[0], 0.5f);
    EXPECT_FLOAT_EQ(block->fillColour[0], 0.3f);
}

// What a spawn of one kind must produce. A subSlots of 0 means there is no sub weapon at all, and
// subType is then not compared.
struct KindRow {
    int kind;
    int shape;
    float scale;
    float radius;
    int value;
    std::vector<std::pair<int, int>> main; // (slots, bullet type) in chain order
    int subSlots, subType;
    int fireInterval; // NORMAL
    int blastRadius;
    float heading; // < -999: pointing at the player
};

TEST_F(EnemyList, EveryKindGetsItsWeaponsShapeAndValues) {
    const float aim = -1000.0f;
    const KindRow rows[] = {
        {2, 0, 1.0f, 60, 50, {}, 0, 0, 30, 60, 270},
        {3, 0, 1.0f, 60, 50, {}, 0, 0, 30, 60, 270},
        {4, 1, 1.0f, 40, 100, {{20, 3}}, 0, 0, 30, 60, aim},
        {5, 0, 1.0f, 40, 150, {{50, 6}}, 0, 0, 30, 60, aim},
        {6, 1, 1.0f, 40, 200, {{1, 3}}, 1, 5, 30, 60, aim},
        {7, 1, 1.0f, 40, 500, {{20, 3}, {50, 7}}, 1, 4, 18, 60, aim},
        {8, 2, 1.2f, 48, 1050, {{100, 3}}, 0, 0, 60, 60, aim},
        {9, 2, 1.2f, 48, 200, {{1, 5}}, 0, 0, 90, 60, aim},
        {10, 2, 1.2f, 48, 150, {{50, 6}}, 0, 0, 60, 60, aim},
        {11, 2, 2.5f, 100, 750, {{50, 8}, {100, 9}}, 2, 5, 24, 320, aim},
        {12, 3, 2.5f, 100, 1000, {{50, 8}, {100, 9}}, 1, 5, 18, 320, aim},
        {13, 4, 1.0f, 100, 50, {}, 0, 0, 30, 60, 0},
        {14, 4, 1.5f, 150, 50, {}, 0, 0, 30, 60, 0},
        {15, 4, 1.0f, 100, 500, {{1, 10}}, 0, 0, 2, 60, 0},
        {99, 1, 1.0f, 40, 100, {{20, 3}}, 0, 0, 30, 60, aim}, // unknown kinds fly as kind 4
    };
    for (const KindRow& r : rows) {
        SCOPED_TRACE(r.kind);
        // From (3000, 0) the player at the origin lies at 180 degrees, a value that cannot be
        // mistaken for the fixed headings 270 and 0 in the table.
        Enemy* e = spawnPlain(r.kind, 0, 1, 3000.0f, 0.0f);
        EXPECT_EQ(e->kind, r.kind);
        EXPECT_EQ(e->shape, r.shape);
        EXPECT_FLOAT_EQ(e->scale, r.scale);
        EXPECT_FLOAT_EQ(e->radius, r.radius);
        EXPECT_EQ(e->value, r.value);
        EXPECT_EQ(e->fireInterval, r.fireInterval);
        EXPECT_EQ(e->blastRadius, r.blastRadius);
        EXPECT_NEAR(e->heading, r.heading < -999.0f ? 180.0f : r.heading, 1e-3f);
        EXPECT_EQ(e->activeWeapon, e->mainWeapon);
        EXPECT_EQ(e->hp, 100);
        EXPECT_EQ(e->maxHp, 100);
        // The flags are 0 for kinds 13 to 15 as well, so they get the same limits as flyers here.
        // Spawned with flag 32, the same speed arguments give 5 and -5 instead.
        EXPECT_FLOAT_EQ(e->maxSpeed, 10.0f);
        EXPECT_FLOAT_EQ(e->minSpeed, r.shape == 1 ? 5.0f : 0.0f);

        // Must be an ASSERT: the loop below follows the chain once per expected entry and would
        // run into null on a shorter one.
        ASSERT_EQ(holderCount(e->mainWeapon), static_cast<int>(r.main.size()));
        const BulletHolder* h = e->mainWeapon;
        for (const auto& [slots, type] : r.main) {
            EXPECT_EQ(h->slotCount, slots);
            EXPECT_EQ(h->bulletType, type);
            EXPECT_EQ(h->owner, e);
            EXPECT_FLOAT_EQ(h->position[0], 3000.0f);
            h = h->next;
        }
        ASSERT_EQ(holderCount(e->subWeapon), r.subSlots ? 1 : 0);
        if (r.subSlots) {
            EXPECT_EQ(e->subWeapon->slotCount, r.subSlots);
            EXPECT_EQ(e->subWeapon->bulletType, r.subType);
            EXPECT_EQ(e->subWeapon->owner, e);
            EXPECT_EQ(e->subWeapon->team, 1);
        }
    }
}

// The elite scale of 1.4 replaces the kind's own scale and is not multiplied with it. Kind 8
// normally has scale 1.2 and radius 48, but here it gets 40 x 1.4 = 56, the same as kind 4. Kind 2
// starts from 60 and gives 84, kind 13 from 100 and gives 140.
TEST_F(EnemyList, EliteScaleOverridesTheKind) {
    struct {
        int kind;
        float radius;
    } cases[] = {{4, 56.0f}, {8, 56.0f}, {11, 56.0f}, {2, 84.0f}, {13, 140.0f}};
    for (const auto& c : cases) {
        Enemy* e = spawnPlain(c.kind, 2);
        EXPECT_FLOAT_EQ(e->scale, 1.4f) << c.kind;
        EXPECT_FLOAT_EQ(e->radius, c.radius) << c.kind;
        EXPECT_FLOAT_EQ(e->lineColour[1], 0.7f) << c.kind;
        EXPECT_FLOAT_EQ(e->fillColour[1], 0.25f) << c.kind;
    }
}

TEST_F(EnemyList, RepairTurretHolderServesTheOtherSide) {
    struct {
        int team, holderTeam;
    } cases[] = {{1, 0}, {0, 1}, {2, 0}};
    for (const auto& c : cases) {
        Enemy* t = spawnPlain(15, 32, c.team);
        EXPECT_EQ(t->team, c.team);
        EXPECT_EQ(t->mainWeapon->team, c.holderTeam) << c.team;
    }
    // setTeam moves every holder along, repair shots included.
    Enemy* t = spawnPlain(15, 32, 1);
    // A turret spawned as a neutral has its holder on team 0, but after setTeam(2) the holder is
    // on team 2. The switch to the other side happens at spawning and is not repeated here.
    t->setTeam(2);
    EXPECT_EQ(t->team, 2);
    EXPECT_EQ(t->mainWeapon->team, 2);
    Enemy* boss = spawnPlain(11);
    boss->setTeam(0);
    for (const BulletHolder* h = boss->mainWeapon; h; h = h->next)
        EXPECT_EQ(h->team, 0);
    EXPECT_EQ(boss->subWeapon->team, 0);
}

// The turret and the block are both on team 1 while the turret's holder is on team 0, and still
// the block must gain hit points.
TEST_F(EnemyList, RepairTurretHealsItsOwnSideInPlay) {
    // Moves the player away from the origin, where the turret is about to be spawned.
    g->player->position[1] = -5000.0f;
    Enemy* turret = head->spawn(g->player, 15, 32, 1, 0, 0, 0, 0, 0, 0, 100, 0);
    Enemy* friendBlock = head->spawn(g->player, 14, 32, 1, 300, 0, 0, 0, 0, 0, 100, 0);
    // Lowered only after the spawn, so maxHp stays at 100 and there is room to heal.
    friendBlock->hp = 40;
    for (int frame = 0; frame < 30; frame++) {
        // think() chooses the controls and updateEnemies() then acts on them, so each frame needs
        // both calls in this order.
        head->think();
        head->updateEnemies();
    }
    EXPECT_NE(turret->controls & KEY_Z, 0);
    EXPECT_GT(friendBlock->hp, 40);
    EXPECT_EQ(friendBlock->wrecked, 0);
}

TEST_F(EnemyList, SlowKindsFireLaterOnEasy) {
    struct {
        int difficulty, kind, fireInterval;
    } cases[] = {
        {0, 8, 60},  {1, 8, 60},  {2, 8, 90},  {3, 8, 90}, {0, 9, 90}, {1, 9, 90},
        {2, 9, 120}, {0, 10, 60}, {2, 10, 90}, {2, 4, 30}, {2, 7, 18}, {2, 12, 18},
    };
    for (const auto& c : cases) {
        // Set before the spawn, because the interval is read from the new machine without any
        // update in between. For kinds 8 to 10 difficulty 2 adds 30: 60 becomes 90, and 90 becomes
        // 120.
        g->difficulty = c.difficulty;
        EXPECT_EQ(spawnPlain(c.kind)->fireInterval, c.fireInterval)
            << "kind " << c.kind << " difficulty " << c.difficulty;
    }
}

TEST_F(EnemyList, ChainQueriesWalkFromTheirMachine) {
    Enemy* a = head->spawn(g->player, 4, 0, 1, 0, 3000, 0, 5, 2, 0, 100, 1);
    Enemy* b = head->spawn(g->player, 4, 0, 1, 0, 3000, 0, 5, 2, 0, 100, 0);
    // As a ground object c goes in front, so the chain reads player, head, c, a, b, d. The counts
    // below depend on this order.
    Enemy* c = head->spawn(g->player, 13, 32, 1, 0, 3000, 0, 0, 0, 0, 100, 1);
    Enemy* d = head->spawn(g->player, 4, 0, 0, 0, 3000, 0, 5, 2, 0, 100, 1);
    b->wrecked = 1;
    EXPECT_EQ(g->player->countTeam(1), 2); // c and a; b is wrecked
    EXPECT_EQ(g->player->countTeam(0), 2); // player and d
    EXPECT_EQ(head->countTeam(2), 0);      // the head is never counted
    // The count includes the machine it starts from: a itself counts, b is wrecked, d is on team
    // 0, and c lies before a and is not reached.
    EXPECT_EQ(a->countTeam(1), 1);
    EXPECT_EQ(head->countObjectives(), 3);
    EXPECT_EQ(a->countObjectives(), 2);
    EXPECT_EQ(c, head->nextEnemy);

    a->clearObjectives(); // a and everything after it
    EXPECT_TRUE(c->objective);
    EXPECT_FALSE(a->objective);
    EXPECT_FALSE(d->objective);
    EXPECT_EQ(head->countObjectives(), 1);
}

TEST_F(EnemyList, WrecksStayListedForTheirDelayThenLeave) {
    Enemy* a = spawnPlain();
    Enemy* b = spawnPlain();
    Enemy* c = spawnPlain();
    b->hp = 0;
    // The hit points are already 0, so a hit without a shooter is enough to turn b into a wreck.
    b->takeHit(nullptr);
    ASSERT_EQ(b->wrecked, 1);
    // 120 frames after the hit the wreck turns inert; the next walk drops it.
    for (int frame = 1; frame <= 120; frame++) {
        head->updateEnemies();
        ASSERT_EQ(listed(), (std::vector<Enemy*>{a, b, c})) << frame;
    }
    // b is inert now but still linked, and goes only on the 121st walk. The frame in between gives
    // think() the chance to drop targets that point to b before it is gone.
    EXPECT_EQ(b->kind, 0);
    head->updateEnemies();
    EXPECT_EQ(listed(), (std::vector<Enemy*>{a, c}));
}

TEST_F(EnemyList, RemoveNextUnlinksMiddleAndLastNodes) {
    Enemy* a = spawnPlain();
    Enemy* b = spawnPlain();
    Enemy* c = spawnPlain();
    (void)b;
    // Acts on the node behind the caller, so b goes and must not be used afterwards. listed() also
    // proves that c now points back to a.
    a->removeNext();
    EXPECT_EQ(listed(), (std::vector<Enemy*>{a, c}));
    a->removeNext();
    EXPECT_EQ(listed(), (std::vector<Enemy*>{a}));
    EXPECT_EQ(a->next, nullptr);
    a->removeNext(); // nothing after it: no change
    EXPECT_EQ(listed(), (std::vector<Enemy*>{a}));

    spawnPlain();
    spawnPlain();
    head->destroyEnemies();
    EXPECT_EQ(head->nextEnemy, nullptr);
    EXPECT_EQ(head->next, nullptr);
    EXPECT_EQ(spawnPlain(), head->nextEnemy); // the head is usable again
}

TEST_F(EnemyList, GameClearWrecksEveryoneButTheAllies) {
    Enemy* hostile = spawnPlain(4, 0, 1);
    Enemy* neutral = spawnPlain(4, 0, 2);
    Enemy* ally = spawnPlain(4, 0, 0);
    Enemy* ground = spawnPlain(13, 32, 1);
    g->state = GameClear;
    // A single walk does the whole sweep, and hit points fall to 0 although nothing was hit.
    head->updateEnemies();
    EXPECT_EQ(hostile->wrecked, 1);
    EXPECT_EQ(neutral->wrecked, 1);
    EXPECT_EQ(ground->wrecked, 1);
    EXPECT_EQ(hostile->hp, 0);
    EXPECT_EQ(ally->wrecked, 0);
    EXPECT_EQ(ally->hp, 100);
    EXPECT_EQ(g->player->wrecked, 0);
}

TEST_F(EnemyList, DifficultyTargetsExplodeOnceChosenOrLate) {
    struct {
        int difficulty, phase;
        bool explode;
        int difficultyAfter;
    } cases[] = {
        {0, 0, false, 0}, {0, 1, false, 0}, {0, 2, true, 2}, {1, 0, true, 1}, {2, 1, true, 2},
    };
    // Difficulty 0 means nothing has been chosen yet. The targets then survive phases 0 and 1, and
    // in phase 2 they explode and the difficulty becomes 2. With 1 or 2 already set they explode
    // in whatever phase the case uses, and the choice is kept.
    for (const auto& c : cases) {
        // Wrecks stay listed for their delay, so the machines of the previous case have to be
        // cleared first.
        head->destroyEnemies();
        g->difficulty = c.difficulty;
        g->stagePhase = c.phase;
        // All three are neutrals and differ only in kind, so the surviving kind 4 shows that the
        // kind decides.
        Enemy* normal = spawnPlain(2, 0, 2);
        Enemy* easy = spawnPlain(3, 0, 2);
        Enemy* other = spawnPlain(4, 0, 2);
        head->updateEnemies();
        SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty << " phase " << c.phase);
        EXPECT_EQ(normal->wrecked, c.explode ? 1 : 0);
        EXPECT_EQ(easy->wrecked, c.explode ? 1 : 0);
        EXPECT_EQ(other->wrecked, 0);
        EXPECT_EQ(g->difficulty, c.difficultyAfter);
    }
}

} // namespace
