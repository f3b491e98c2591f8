// The wave tables of the stage: one row per spawn (or per loop of spawns),
// read by runStage.
#pragma once

#include <cstddef>

// When a row is spawned. NORMAL and EASY test the difficulty bits; NotNormal
// is the fortress centre's "otherwise".
enum class When { Always, Normal, Easy, AllyLost, NotNormal };

// A table cell that is either a constant or a formula of the loop counter j
// (and of the difficulty, for the few cells that depend on it).
using PerJ = float (*)(int j, int difficulty);
struct Num {
    float constant;
    PerJ formula;
    constexpr Num(int v) : constant(static_cast<float>(v)), formula(nullptr) {}
    constexpr Num(double v) : constant(static_cast<float>(v)), formula(nullptr) {}
    constexpr Num(PerJ f) : constant(0.0f), formula(f) {}
    float at(int j, int difficulty) const { return formula ? formula(j, difficulty) : constant; }
};

// What is done to a machine right after its spawn.
struct Then {
    int team;           // setTeam to this, -1 keeps the spawn team
    int value;          // score value, -1 keeps the kind's value
    int normalMainType; // bullet type for the main weapon on NORMAL, 0 none
    bool armByJ;        // j mod 3: 1 NORMAL main type 1, 2 a new 5-slot missile sub weapon
};

struct WaveRow {
    When when;
    int firstJ;    // loop j = firstJ ..
    int count;     // .. firstJ + count - 1
    int countEasy; // the count when the difficulty is EASY
    Num kind;
    Num flags;
    int team;
    Num x, y;
    float speed;  // world units per frame
    Num turnRate; // degrees per frame
    int lead;     // frames
    int hpEasy;
    int hpNormal;
    int objective;
    Then then;
};

// Extra work a phase does before its wave rows.
enum class Prelude { None, AllyJoins, Fortress };

struct PhaseScript {
    bool hasTrigger;
    float triggerY; // fires when the player's y is strictly greater (or on the quota)
    Prelude prelude;
    const WaveRow* rows;
    size_t rowCount;
    bool setsWait; // false: stageWaitKills and stageKillThreshold stay as they are
    int waitKills;
    int killThreshold;
};

// Phases 0..11 by index; phases 10 and 12 and above do nothing.
extern const PhaseScript kStagePhases[12];

// The boss fortress: 7 x 7 cells 300 apart, counted c = -24 .. 24 row by row
// from (-4950, 32250); c = 0 is the centre at (-4050, 33150).
struct FortressCell {
    int c;
    When when;
    int kind;
    int flags;
    float turnRate;
    int hp;
    int objective;
    bool setsHeading;
    float heading; // degrees, towards the centre
};
inline constexpr int kFortressSide = 7;
inline constexpr float kFortressX0 = -4950.0f, kFortressY0 = 32250.0f, kFortressStep = 300.0f;
extern const FortressCell kFortressCells[];
extern const size_t kFortressCellCount;
extern const FortressCell kFortressBlock; // every cell not listed
