// The machine side of combat: damage, armour, shields, repair, destruction by
// kind, secondary explosions, damage effects and item pick-up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "audio/sound_bank.h"
#include "machines/enemy.h"
#include "machines/player.h"
#include "platform/sound/wave_out_recording.h"
#include "projectiles/item.h"
#include "support/machine_arena.h"

namespace {

// Fixture for rules that act on machines directly. Tests set hp, flags or position by hand and
// call one step, so each result can be worked out from the numbers in the test.
class Combat : public ::testing::Test {
  protected:
    // Must stay above game, because members are initialised in the order of declaration and game
    // is read from arena.
    MachineArena arena;
    Game* game = arena.game;
    Bullet bullet;

    // takeHit with a bullet of the given power.
    void hit(Machine* m, int power) {
        bullet.power = power;
        // takeHit clears active, so the shared bullet has to be armed again for each shot.
        bullet.active = 1;
        m->takeHit(&bullet);
    }
    // The real list: the player followed by the enemy-list head.
    void useEnemyList() { game->player->next = game->enemies; }
    // Exposes the arguments that vary between tests and fixes the others; hp is the last but one.
    // The list made by useEnemyList is what lets the player reach these enemies.
    Enemy* spawnEnemy(int kind, int flags, int team, float x, float y, int hp) {
        return game->enemies->spawn(game->player, kind, flags, team, x, y, 0, 5, 2.0f, 0, hp, 0);
    }
};

TEST_F(Combat, DamageIsTruncatedWithAMinimumOfOneAndShieldsBlockIt) {
    // Damage is power * damageFactor, truncated, but at least 1: 15 * 0.5 = 7.5 takes 7, and 15 *
    // 0.01 still takes 1. A shield blocks all of it, and hp stops at 0 when 20 hits 10.
    const struct {
        float damageFactor;
        int shield, hp, power, hpAfter;
    } cases[] = {
        {1.0f, 0, 500, 15, 485},  {0.5f, 0, 500, 15, 493}, {0.125f, 0, 500, 15, 499},
        {0.01f, 0, 500, 15, 499}, {1.0f, 5, 500, 75, 500}, {1.0f, 0, 10, 20, 0},
    };
    for (auto c : cases) {
        Machine* m = arena.addMachine(4, 1, 0, 0);
        m->damageFactor = c.damageFactor;
        m->shieldFrames = c.shield;
        m->hp = c.hp;
        hit(m, c.power);
        EXPECT_EQ(m->hp, c.hpAfter) << c.damageFactor << " x " << c.power;
        // The bullet is used up even when a shield stopped it.
        EXPECT_EQ(bullet.active, 0);
        EXPECT_EQ(m->hitFrames, c.hpAfter > 0 ? 60 : 120);
        EXPECT_EQ(m->wrecked, c.hpAfter > 0 ? 0 : 1);
    }
}

TEST_F(Combat, ArmourWeakensEverySurvivedHit) {
    // The flags 2, 4 and 8 multiply the factor by 0.9, 0.8 and 0.5. When two are set the lower one
    // wins: 6 acts as 2, and 12 acts as 4.
    const struct {
        int flags;
        float factorAfterOne;
    } cases[] = {{0, 1.0f}, {2, 0.9f}, {4, 0.8f}, {8, 0.5f}, {6, 0.9f}, {12, 0.8f}};
    for (auto c : cases) {
        Machine* m = arena.addMachine(4, 1, 0, 0);
        m->flags = c.flags;
        hit(m, 15);
        EXPECT_FLOAT_EQ(m->damageFactor, c.factorAfterOne) << "flags " << c.flags;
    }

    // Paced enemies: three hits in quick succession leave 1/8, and a power-15
    // bullet then deals the minimum of 1.
    Machine* m = arena.addMachine(4, 1, 0, 0);
    m->flags = 8;
    // The factor is multiplied on each hit: 0.5 * 0.5 * 0.5 = 0.125.
    for (int i = 0; i < 3; i++)
        hit(m, 15);
    EXPECT_FLOAT_EQ(m->damageFactor, 0.125f);
    int before = m->hp;
    hit(m, 15);
    EXPECT_EQ(m->hp, before - 1);

    // A shielded machine takes nothing but still flashes and hardens.
    Machine* s = arena.addMachine(4, 1, 0, 0);
    s->flags = 8;
    s->shieldFrames = 100;
    hit(s, 15);
    EXPECT_EQ(s->hp, 500);
    EXPECT_EQ(s->hitFrames, 60);
    EXPECT_FLOAT_EQ(s->damageFactor, 0.5f);
}

TEST_F(Combat, RepairShotsHealUpToMaxHpAndAddRepairFrames) {
    Machine* full = arena.addMachine(15, 1, 0, 0);
    // Negative power heals. At full strength hp stays at maxHp, but the 6 repair frames and the
    // hit flash are still given.
    hit(full, -2);
    EXPECT_EQ(full->hp, 500);
    EXPECT_EQ(full->repairFrames, 6);
    EXPECT_EQ(full->hitFrames, 60);

    Machine* hurt = arena.addMachine(15, 1, 0, 0);
    hurt->hp = 300;
    hurt->shieldFrames = 50; // a shield does not refuse healing
    hit(hurt, -2);
    EXPECT_EQ(hurt->hp, 302);
    // Repair frames add up, 6 for each shot, so two shots leave 12.
    hit(hurt, -2);
    EXPECT_EQ(hurt->repairFrames, 12);

    // The repair step: 2 per frame up to maxHp.
    hurt->hp = 497;
    hurt->repairStep();
    EXPECT_EQ(hurt->hp, 499);
    hurt->repairStep();
    EXPECT_EQ(hurt->hp, 500);
    // Each repairStep uses one frame, 12 - 2 = 10, including the one whose second point was cut
    // off at maxHp.
    EXPECT_EQ(hurt->repairFrames, 10);
    EXPECT_GT(liveParticles(hurt), 0);
}

TEST_F(Combat, PlayerRemembersTheLastBulletPowerAndIsWreckedIntoGameOver) {
    Player* p = game->player;
    hit(p, 20);
    EXPECT_EQ(p->lastHitPower, 20);
    // A null bullet brings no damage of its own, so the caller lowers hp first and takeHit then
    // deals with the result.
    p->hp -= 2;
    p->takeHit(nullptr); // fuel drain: no bullet, power untouched
    EXPECT_EQ(p->lastHitPower, 20);
    EXPECT_EQ(game->state, Playing);

    p->hp = 1;
    // An arbitrary nonzero count, so that the reset to 0 on entering GameOver can be seen.
    game->stateFrames = 77;
    hit(p, 20);
    EXPECT_EQ(p->hp, 0);
    EXPECT_EQ(p->wrecked, 1);
    EXPECT_EQ(p->blastFrames, 60);
    EXPECT_EQ(game->state, GameOver);
    EXPECT_EQ(game->stateFrames, 0);
}

TEST_F(Combat, DestructionSetsTheKindsBlastFramesAndClearsTheObjective) {
    // Of these kinds only 7 gets blast frames, which later drive its secondary explosions through
    // blastStep.
    const struct { int kind, blastFrames; } cases[] = {{4, 0}, {7, 12}, {8, 0}, {13, 0}, {15, 0}};
    for (auto c : cases) {
        Machine* m = arena.addMachine(c.kind, 1, 0, 0);
        m->objective = true;
        // With hp already 0, a hit without a bullet is enough to wreck the machine.
        m->hp = 0;
        m->takeHit(nullptr);
        EXPECT_EQ(m->blastFrames, c.blastFrames) << "kind " << c.kind;
        EXPECT_FALSE(m->objective);
        EXPECT_EQ(m->wrecked, 1);
        EXPECT_EQ(m->hitFrames, 120);
        EXPECT_GT(liveParticles(m), 0);
    }
    // None of the kinds above ends the game when it is wrecked.
    EXPECT_EQ(game->state, Playing);
}

TEST_F(Combat, ShootingADifficultyTargetChoosesOnlyWhileNothingIsChosen) {
    // Difficulty 0 means nothing is chosen yet. Wrecking kind 2 then sets 1 and kind 3 sets 2;
    // once a choice stands, wrecking the other kind leaves it alone.
    const struct {
        int kind, before, after;
    } cases[] = {{2, 0, 1}, {3, 0, 2}, {2, 2, 2}, {3, 1, 1}};
    for (auto c : cases) {
        game->difficulty = c.before;
        Machine* m = arena.addMachine(c.kind, 1, 0, 0);
        m->hp = 5;
        hit(m, 20);
        EXPECT_EQ(game->difficulty, c.after) << "kind " << c.kind << " from " << c.before;
        EXPECT_EQ(m->blastFrames, 0);
    }
}

TEST_F(Combat, TheOtherDifficultyTargetExplodesSilentlyInTheListUpdate) {
    useEnemyList();
    game->difficulty = 0;
    // Two live targets are needed: one is shot to make the choice, the other is left for the list
    // update to remove.
    Enemy* normal = spawnEnemy(2, 0, 1, -500, -500, 20);
    Enemy* easy = spawnEnemy(3, 0, 1, 500, -500, 5);
    hit(easy, 20);
    ASSERT_EQ(game->difficulty, 2);
    // The update wrecks the remaining target. Difficulty must stay 2, although a kind-2 wreck
    // would set 1 if nothing were chosen.
    game->enemies->updateEnemies();
    EXPECT_EQ(normal->wrecked, 1);
    EXPECT_EQ(game->difficulty, 2);
}

TEST_F(Combat, TheFirstBossFormRisesAgainAsTheSecond) {
    for (int difficulty : {1, 2}) {
        SCOPED_TRACE(difficulty);
        // Each difficulty gets its own arena so that no boss or phase carries over; the body must
        // therefore use g, not the fixture's game.
        MachineArena local;
        Game* g = local.game;
        g->player->next = g->enemies;
        g->difficulty = difficulty;
        Enemy* boss = g->enemies->spawn(g->player, 11, 0, 1, 300, 400, 0, 5, 2.0f, 0, 1, 1);
        ASSERT_NE(boss, nullptr);
        // An unusual angle, so that the second form can have it only by taking it over from the
        // first.
        boss->heading = 123.0f;
        hit(boss, 20);
        EXPECT_EQ(boss->wrecked, 1);
        EXPECT_EQ(boss->blastFrames, 60);
        EXPECT_EQ(g->stagePhase, 11);

        // Ground objects go right behind the head.
        Enemy* second = g->enemies->nextEnemy;
        // Stops the test if the head is still followed by the wrecked first form, whose fields
        // would make the checks below meaningless.
        ASSERT_NE(second, boss);
        EXPECT_EQ(second->kind, 12);
        EXPECT_EQ(second->flags, 40);
        EXPECT_EQ(second->team, 1);
        EXPECT_EQ(second->target, g->player);
        EXPECT_TRUE(second->objective);
        EXPECT_FLOAT_EQ(second->position[0], 300.0f);
        EXPECT_FLOAT_EQ(second->position[1], 400.0f);
        EXPECT_FLOAT_EQ(second->heading, 123.0f);
        EXPECT_EQ(second->hp, 10);
        // At 2 points a frame the climb from 10 to 200 takes 95 frames, and to 150 takes 70, both
        // well inside the 180 frames of repair.
        EXPECT_EQ(second->maxHp, difficulty == 2 ? 150 : 200);
        EXPECT_EQ(second->shieldFrames, 180);
        EXPECT_EQ(second->repairFrames, 180);

        // EASY: full strength after 70 frames of repair, long before the
        // shield drops.
        for (int i = 0; i < 70; i++)
            second->repairStep();
        EXPECT_EQ(second->hp, 150);
        second->repairStep();
        // The 71st step tells the two apart: 150 is already the cap at difficulty 2, while the
        // other form goes on to 152.
        EXPECT_EQ(second->hp, difficulty == 2 ? 150 : 152);
    }
}

TEST_F(Combat, DestroyingTheSecondFormClearsTheGame) {
    Machine* boss = arena.addMachine(12, 1, 0, 0);
    boss->hp = 3;
    // Nonzero beforehand, so the reset that comes with GameClear is visible.
    game->stateFrames = 50;
    hit(boss, 75);
    EXPECT_EQ(boss->blastFrames, 120);
    EXPECT_EQ(game->state, GameClear);
    EXPECT_EQ(game->stateFrames, 0);
}

TEST_F(Combat, SecondaryExplosionsAreDummiesWithinTheBlastRadius) {
    useEnemyList();
    Enemy* big = spawnEnemy(7, 0, 1, 1000, 2000, 1);
    big->velocity[0] = 3;
    big->velocity[1] = -4;
    big->hp = 0;
    big->takeHit(nullptr);
    ASSERT_EQ(big->blastFrames, 12);

    // The copy is taken after takeHit and right before blastStep, so its next two numbers are the
    // ones blastStep will draw. Any draw placed between them would shift the prediction.
    XorShift128 preview = sharedRandom;
    // The angle is drawn first and the distance second. A draw of 16384 means a quarter turn, and
    // 32768 means 30 units; the distance stays below 60.
    float a = static_cast<float>(preview.next() & 0xFFFF) / 65536.0f * 2.0f * 3.141592f;
    float r = static_cast<float>(preview.next() & 0xFFFF) / 65536.0f * 60.0f;
    big->blastStep();
    EXPECT_EQ(big->blastFrames, 11);

    // The new dummy is linked directly behind the exploding machine, so it is found without a
    // search.
    Enemy* dummy = big->nextEnemy;
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->kind, 4);
    EXPECT_EQ(dummy->team, 2);
    EXPECT_EQ(dummy->target, big);
    // The dummy is born wrecked and without hit points, so code that divides hp by maxHp has to
    // allow for 0.
    EXPECT_EQ(dummy->maxHp, 0);
    EXPECT_EQ(dummy->wrecked, 1);
    EXPECT_EQ(dummy->hitFrames, 120);
    EXPECT_NEAR(dummy->position[0], 1000 + std::cos(a) * r, 1e-3);
    EXPECT_NEAR(dummy->position[1], 2000 + std::sin(a) * r, 1e-3);
    // The dummy takes over the wreck's velocity, so the explosion keeps moving with it.
    EXPECT_FLOAT_EQ(dummy->velocity[0], 3);
    EXPECT_FLOAT_EQ(dummy->velocity[1], -4);
    EXPECT_EQ(liveParticles(dummy), 50);
    EXPECT_LE(std::hypot(dummy->position[0] - 1000, dummy->position[1] - 2000), 60.0f);
}

TEST_F(Combat, DamageEffectsFollowTheDamageState) {
    // Smoke starts strictly below half of maxHp, and a wreck burns with 6 particles. With 1 of 500
    // points left the count is trunc(0.998 * 5 + 1) = 5. After GameClear a wreck with 100
    // hitFrames still burns, while one with 60 has gone cold.
    const struct {
        const char* name;
        int hp, maxHp, wrecked, state, hitFrames, shape, particles;
    } cases[] = {
        {"healthy", 500, 500, 0, Playing, 0, 1, 0},
        {"exactly half", 250, 500, 0, Playing, 0, 1, 0},
        {"smoking", 100, 500, 0, Playing, 0, 1, 5}, // trunc((1 - 0.2) x 5 + 1)
        {"nearly dead", 1, 500, 0, Playing, 0, 2, 5},
        {"burning", 0, 500, 1, Playing, 100, 1, 6},
        {"burning at the end", 0, 500, 1, GameClear, 100, 1, 6},
        {"cold at the end", 0, 500, 1, GameClear, 60, 1, 0},
        // An explosion dummy has no hit points at all; nothing may divide by
        // its maxHp of 0.
        {"no hit points", 0, 0, 0, Playing, 0, 1, 0},
    };
    for (auto c : cases) {
        game->state = c.state;
        // A new machine for each case, since liveParticles would otherwise include what earlier
        // cases emitted.
        Machine* m = arena.addMachine(4, 1, 0, 0);
        m->hp = c.hp;
        m->maxHp = c.maxHp;
        // The state is written directly instead of through takeHit, whose own explosion particles
        // would spoil the count.
        m->wrecked = c.wrecked;
        m->hitFrames = c.hitFrames;
        m->shape = c.shape;
        m->emitDamageEffects();
        EXPECT_EQ(liveParticles(m), c.particles) << c.name;
    }
}

TEST_F(Combat, DroppedItemsHealTheWholeTeamOfWhoeverTakesThem) {
    useEnemyList();
    // Flag 16 makes this enemy leave an item at the place where it is wrecked.
    Enemy* carrier = spawnEnemy(4, 16, 1, 300, 0, 1);
    carrier->hp = 0;
    carrier->takeHit(nullptr);
    // items is the head of the list, so the first real item is the one after it.
    Item* item = game->items->next;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->active, 1);
    EXPECT_FLOAT_EQ(item->position[0], 300.0f);
    game->items->addItem(300, 0, 0); // a second one on the same spot

    // Team 0 is the player's side. This ally stands thousands of units away to show that the
    // repair does not depend on distance.
    Enemy* ally = spawnEnemy(4, 0, 0, 5000, 5000, 100);
    Enemy* hostile = spawnEnemy(4, 0, 1, 300, 10, 100);
    hostile->collectItems(); // only the player's side picks items up
    EXPECT_EQ(item->active, 1);

    Player* p = game->player;
    // The reach is 100 plus the collector's radius, and the comparison is strict: at exactly that
    // distance nothing is taken, 0.01 closer it is.
    p->position[0] = 300 + 100 + p->radius; // just out of reach
    p->position[1] = 0;
    p->collectItems();
    EXPECT_EQ(item->active, 1);
    p->position[0] -= 0.01f;
    p->collectItems();
    EXPECT_EQ(item->active, 0);
    // One call takes both items lying within reach, not just the first in the list.
    EXPECT_EQ(item->next->active, 0);
    EXPECT_EQ(p->repairFrames, 200);
    EXPECT_EQ(ally->repairFrames, 200);
    EXPECT_EQ(hostile->repairFrames, 0);
}

TEST_F(Combat, AWreckedPlayerPicksNothingUp) {
    game->items->addItem(0, -100000, 0);
    // Only the flag is set, without takeHit, so the test depends on the check in collectItems and
    // not on other effects of being wrecked.
    game->player->wrecked = 1;
    game->player->collectItems();
    EXPECT_EQ(game->items->next->active, 1);
}

// Every effect loaded from a tiny WAV of our own, on a recording backend, so
// a test can see which effects a hit plays.
class CombatSounds : public ::testing::Test {
  protected:
    // Declared before arena and so destroyed after it, which keeps the backend alive for as long
    // as the game it serves.
    RecordingWaveBackend recording;
    MachineArena arena;
    Game* game = arena.game;
    Bullet bullet;
    // Maps a stream number of the recording to the effect that owns it; -1 marks a stream that
    // belongs to none.
    std::vector<int> effectOfStream;

    CombatSounds() {
        // Has to come before the new SoundBank, because the bank opens its voices on the backend
        // in force at that time.
        setWaveBackend(&recording);
        const char* names[7] = {"hit", "shot", "can", "brake", "brake_l", "dam", "item"};
        std::filesystem::create_directories(arena.testGame.folder + "snd");
        for (const char* name : names)
            writeWave(arena.testGame.folder + "snd/" + name + ".wav");
        // The arena built its bank before the recording backend and the WAV files were in place,
        // so it is replaced by one that loads from both. The game takes over the new one.
        delete game->sounds;
        game->sounds = new SoundBank();
        for (int id = 0; id < 7; id++) {
            const SoundEffect& e = game->sounds->effects[id];
            EXPECT_TRUE(e.loaded) << id;
            // An effect can have several voices, each with its own stream, and all of them must
            // lead back to the same id.
            for (int v = 0; v < e.voices; v++) {
                int stream = recording.streamIndex(e.handles[v]);
                if (stream >= static_cast<int>(effectOfStream.size()))
                    effectOfStream.resize(stream + 1, -1);
                effectOfStream[stream] = id;
            }
        }
    }
    // The global backend pointer is cleared before recording is destroyed, so later tests do not
    // inherit a dangling one.
    ~CombatSounds() override { setWaveBackend(nullptr); }

    static void writeWave(const std::string& path) {
        // Unsigned 8-bit samples swing around 128, the level of silence; these are two equal
        // periods of 8.
        const uint8_t samples[16] = {128, 160, 192, 160, 128, 96, 64, 96,
                                     128, 160, 192, 160, 128, 96, 64, 96};
        // WAV fields are little-endian. Writing byte by byte gives that order on any host: 11025
        // becomes 17, then 43.
        auto u32 = [](std::ofstream& f, uint32_t v) {
            for (int i = 0; i < 4; i++)
                f.put(static_cast<char>((v >> (8 * i)) & 0xFF));
        };
        auto u16 = [](std::ofstream& f, uint16_t v) {
            f.put(static_cast<char>(v & 0xFF));
            f.put(static_cast<char>(v >> 8));
        };
        std::ofstream f(path, std::ios::binary);
        f.write("RIFF", 4);
        // The RIFF size counts what follows this field: 36 bytes of headers and 16 of samples, 52
        // in all.
        u32(f, 36 + sizeof samples);
        f.write("WAVEfmt ", 8);
        u32(f, 16);
        u16(f, 1);     // PCM
        u16(f, 1);     // mono
        u32(f, 11025); // samples per second
        // Bytes per second, equal to the sample rate because one mono 8-bit sample is one byte.
        u32(f, 11025);
        u16(f, 1); // block align
        u16(f, 8); // bits per sample
        f.write("data", 4);
        u32(f, sizeof samples);
        f.write(reinterpret_cast<const char*>(samples), sizeof samples);
    }

    // Effects played since the last call, in order.
    std::vector<int> played() {
        // Each recorded write counts as one effect. The seen mark moves to the end on every call,
        // so a test must call this after each action or the results of several run together.
        std::vector<int> ids;
        for (size_t i = seen; i < recording.writes.size(); i++)
            ids.push_back(effectOfStream.at(recording.writes[i].stream));
        seen = recording.writes.size();
        return ids;
    }
    void hit(Machine* m, int power) {
        bullet.power = power;
        bullet.active = 1;
        m->takeHit(&bullet);
    }

  private:
    size_t seen = 0;
};

TEST_F(CombatSounds, HitsAndKillsPlayTheirEffects) {
    using V = std::vector<int>;
    Player* p = game->player;
    p->position[1] = 0; // within hearing of everything below

    hit(p, 20);
    EXPECT_EQ(played(), V{SoundDam});
    Machine* m = arena.addMachine(4, 1, 100, 0);
    hit(m, 20);
    EXPECT_EQ(played(), V{SoundHit});
    m->shieldFrames = 10;
    hit(m, 20);
    EXPECT_EQ(played(), V{SoundHit}); // no damage, but the hit still sounds
    // This hit and the bullet-less one below are checked together, as both should add nothing to
    // the recording.
    hit(m, -2);
    m->takeHit(nullptr);
    EXPECT_EQ(played(), V{}); // repair shots and bullet-less hits are silent

    m->shieldFrames = 0;
    // The killing shot gives the wreck sound alone; comparing the whole list also proves that no
    // hit sound comes with it.
    m->hp = 1;
    hit(m, 20);
    EXPECT_EQ(played(), V{SoundBrake}); // positional, at the wreck

    // The order matters: the kind-3 target is wrecked while nothing is chosen and sounds as an
    // item, after which the kind-2 target is an ordinary wreck.
    game->difficulty = 0;
    Machine* easy = arena.addMachine(3, 1, 0, 100);
    Machine* normal = arena.addMachine(2, 1, 0, 200);
    easy->hp = normal->hp = 1;
    hit(easy, 20);
    EXPECT_EQ(played(), V{SoundItem}); // it chose the difficulty
    hit(normal, 20);
    EXPECT_EQ(played(), V{SoundBrake});

    Machine* boss = arena.addMachine(12, 1, 0, 300);
    boss->hp = 1;
    hit(boss, 20);
    EXPECT_EQ(played(), V{SoundBrakeL});

    // Wrecking kind 12 has put the game into GameClear, so the remaining checks run in that state.
    Machine* swept = arena.addMachine(4, 1, 0, 400);
    // Brought down without a bullet, the machine is wrecked in silence, unlike one that is shot.
    swept->hp = 0;
    swept->takeHit(nullptr);
    EXPECT_EQ(played(), V{});

    // Beyond 4500 units a wreck cannot be heard.
    Machine* far = arena.addMachine(4, 1, 0, 4600);
    far->hp = 1;
    hit(far, 20);
    EXPECT_EQ(played(), V{});

    game->items->addItem(0, 0, 0);
    p->collectItems();
    EXPECT_EQ(played(), V{SoundItem});
}

TEST_F(CombatSounds, TheOtherDifficultyTargetGoesSilently) {
    using V = std::vector<int>;
    game->player->position[1] = 0;
    game->player->next = game->enemies;
    game->difficulty = 0;
    // With 30 points the first shot of 20 leaves 10 and sounds as a hit; the second wrecks the
    // target and makes the choice.
    Enemy* normal = game->enemies->spawn(game->player, 2, 0, 1, -500, 0, 0, 0, 0, 0, 30, 0);
    Enemy* easy = game->enemies->spawn(game->player, 3, 0, 1, 500, 0, 0, 0, 0, 0, 5, 0);
    hit(normal, 20);
    EXPECT_EQ(played(), V{SoundHit});
    hit(normal, 20);
    EXPECT_EQ(played(), V{SoundItem});
    // The list update wrecks the other target, and neither a wreck sound nor an item sound may be
    // recorded.
    game->enemies->updateEnemies();
    EXPECT_EQ(easy->wrecked, 1);
    EXPECT_EQ(game->difficulty, 1);
    EXPECT_EQ(played(), V{});
}

// A kind-4 enemy 400 ahead of the player, Z held: spread gun and missiles
// wreck it, and the score rises by exactly the player's award.
TEST_F(Combat, ScriptedFightWithTheSpreadGun) {
    useEnemyList();
    Player* p = game->player;
    p->position[0] = 0;
    p->position[1] = -2500;
    Enemy* e = game->enemies->spawn(p, 4, 0, 1, 0, -2100, 0, 0, 0, 0, 100, 0);
    ASSERT_EQ(e->value, 100);
    int frames = 0;
    // The limit of 300 frames ends the loop even if the enemy is never wrecked; the assertion
    // after it then fails.
    while (!e->wrecked && frames < 300) {
        // One pass is one frame: the key is set anew, the player flies and fires, then the enemies
        // are updated.
        p->controls = KEY_Z;
        p->fly();
        game->enemies->updateEnemies();
        frames++;
    }
    ASSERT_EQ(e->wrecked, 1);
    // The first volley leaves from where the guns stood before the first
    // frame; the second (frame 7, 370 units short) needs 12 frames of flight.
    EXPECT_GE(frames, 18);
    EXPECT_LE(frames, 60);
    // The award depends on the fuel left and is truncated before the multiplication, so it is a
    // multiple of 10: a full 5400 gives 10 * 105 = 1050, and 2700 gives 550.
    int award = 10 * static_cast<int>(static_cast<float>(p->fuel) / 5400.0f * 100.0f + 5.0f);
    EXPECT_EQ(game->score, award);
    EXPECT_GT(award, 0);
}

} // namespace
