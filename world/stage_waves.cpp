/*
 * Describes the stage as data: one table of spawn rows per phase, a list that pairs each table
 * with its trigger, prelude and wait settings, and the special cells of the fortress. The stage
 * code picks the list entry by phase number, drops rows whose condition fails and spawns the rest
 * once per value of j. A field written with J() is computed anew for each j and difficulty, so one
 * row can lay out a whole formation, while plain numbers are shared by all its machines. The wait
 * settings in a phase's entry govern the start of the phase after it.
 */
#include "world/stage_waves.h"

#include <cstdlib>
#include <iterator>

#include "core/character.h"

namespace {

// A formula of the loop counter j (and the difficulty d).
#define J(expr)                                                                                    \
    static_cast<PerJ>([](int j, int d) -> float {                                                  \
        (void)j;                                                                                   \
        (void)d;                                                                                   \
        return static_cast<float>(expr);                                                           \
    })

// Loop shapes: firstJ, count, count in EASY.
#define ONCE 0, 1, 1
// Both ends are included, and both difficulties get the same count: LOOP(0, 3) expands to 0, 4, 4
// and LOOP(-3, 3) to -3, 7, 7.
#define LOOP(from, to) from, (to) - (from) + 1, (to) - (from) + 1
#define LOOP_N(normal, easy) 0, normal, easy

// Hit points are written with EASY first, the reverse of the loop counts: HP_EN(50, 100) gives 50
// in EASY and 100 otherwise, whereas LOOP_N(2, 1) gives 1 machine in EASY.
#define HP(v) v, v
#define HP_EN(e, n) e, n

// clang-format off
#define NOTHING                    {-1, -1, 0, false}
// The four fields are team, value, main weapon type and arming by j. A team or value of -1, a type
// of 0 and false each leave the spawned machine as it is.
#define TEAM2                      {2, -1, 0, false}
// For machines spawned with team 0 and moved to team 1 straight afterwards, with `v` as their
// value.
#define TEAM1(v)                   {1, v, 0, false}
// The bullet type `t` is applied only at difficulty 1 and only if the machine has a main weapon.
#define TEAM1_MAIN_ON_NORMAL(v, t) {1, v, t, false}
// Arms by j % 3: remainder 0 stays as spawned, 1 gets main bullet type 1 at difficulty 1, and 2
// gets a missile launcher at either difficulty.
#define TEAM1_ARMED_BY_J(v)        {1, v, 0, true}
// clang-format on

constexpr When ALWAYS = When::Always, NORMAL = When::Normal, EASY = When::Easy,
               ALLY_LOST = When::AllyLost;

// clang-format off
// when       loop             kind  flags team  x  y  speed turn lead hp E/N objective then
const WaveRow kPhase0[] = {
    {ALWAYS,  ONCE,            7,    2,    0, -600, -2800, 5, 1.5, 0, HP(500), 0, TEAM2}, // the ally on offer
    {ALWAYS,  ONCE,            2,    0,    1, -500,  -500, 0, 0,   0, HP(20),  0, NOTHING}, // NORMAL target
    {ALWAYS,  ONCE,            3,    0,    1,  500,  -500, 0, 0,   0, HP(5),   0, NOTHING}, // EASY target
};

// The prelude runs before these rows are tested, so an ally found lost at that moment already
// brings the ALLY_LOST row. The last row is a 2 x 2 block using integer division: j = 3 lands at
// (-1350, 3150). Its coordinates are odd multiples of 150, the centres of ground cells, as for the
// other kind 13 machines in these tables; steps of 300 or 600 keep them there.
const WaveRow kPhase1[] = {
    {ALLY_LOST, LOOP(0, 3),    4,    1,    0, J(-4000 + 1000 * j), -8000, 5, 1.0, 0, HP_EN(50, 100), 0, TEAM1(50)},
    {ALWAYS,  ONCE,            4,    0,    1, 600, 4000, 4, 1.0, 0, HP(50), 0, NOTHING},
    {ALWAYS,  ONCE,            4,    0,    1, 700, 5200, 4, 1.0, 0, HP(50), 0, NOTHING},
    {ALWAYS,  LOOP(0, 3),      13,   32,   2, J((j % 2) * 300 - 1650), J((j / 2) * 300 + 2850), 0, 0, 0, HP(100), 0, NOTHING},
};

// NORMAL meets three machines on the -x side, EASY two on the +x side. The last row fills two
// columns, x = -1950 and -1350, and three rows from y = 8550 to 9750.
const WaveRow kPhase2[] = {
    {NORMAL,  ONCE,            4,    0,    1, -1300, 7000, 4, 1.0, 0,  HP(50), 0, NOTHING},
    {NORMAL,  ONCE,            4,    0,    1, -1500, 8200, 4, 1.0, 6,  HP(50), 0, NOTHING},
    {NORMAL,  ONCE,            4,    0,    1, -1100, 9400, 4, 1.0, 12, HP(50), 0, NOTHING},
    {EASY,    ONCE,            4,    0,    1,  1300, 7000, 4, 1.0, 0,  HP(50), 0, NOTHING},
    {EASY,    ONCE,            4,    0,    1,  1500, 8200, 4, 1.0, 6,  HP(50), 0, NOTHING},
    {ALWAYS,  LOOP(0, 5),      13,   32,   2, J((j % 2) * 600 - 1950), J((j / 2) * 600 + 8550), 0, 0, 0, HP(100), 0, NOTHING},
};

// The ALLY_LOST row varies its kind with the difficulty as well as with j: at difficulty 1 the
// five machines are 4, 6, 4, 6, 4, and in EASY all are 4. The one with j = 2 starts at (-4000,
// 500).
const WaveRow kPhase3[] = {
    {NORMAL,  ONCE,            4,    0,    1, -1000, 10000, 4, 1.0, 0,  HP(50), 0, NOTHING},
    {NORMAL,  ONCE,            4,    0,    1, -1100, 11300, 4, 1.0, 30, HP(50), 0, NOTHING},
    {NORMAL,  ONCE,            4,    0,    1,  -900, 12600, 4, 1.0, 60, HP(50), 0, NOTHING},
    {EASY,    ONCE,            4,    0,    1,  1000, 10000, 4, 1.0, 0,  HP(50), 0, NOTHING},
    {EASY,    ONCE,            4,    0,    1,  1400, 11300, 4, 1.0, 30, HP(50), 0, NOTHING},
    {ALLY_LOST, LOOP(0, 4),    J(j % 2 == 1 && d == 1 ? 6 : 4), 0, 0, J(-8000 + 2000 * j), J(-500 + 500 * j), 7, 1.5, 0, HP_EN(50, 100), 0, TEAM1(50)},
    {ALWAYS,  ONCE,            4,    0,    1,  3000, 11600, 6, 1.0, 30, HP(50), 0, NOTHING},
    {ALWAYS,  LOOP(0, 4),      13,   32,   2, -1950, J(11250 + 600 * j), 0, 0, 0, HP(100), 0, NOTHING},
};

// Here the kinds alternate 5, 6, 5, 6 at either difficulty, from x = -15000 to -6000. NORMAL
// differs from EASY by one extra machine.
const WaveRow kPhase4[] = {
    {ALLY_LOST, LOOP(0, 3),    J(j % 2 == 0 ? 5 : 6), 1, 0, J(-15000 + 3000 * j), J(-2000 + 500 * j), 6, 1.5, 0, HP_EN(50, 100), 0, TEAM1(100)},
    {NORMAL,  ONCE,            4,    0,    1, 3000, 14500, 6, 1.0, 30, HP(50),  0, NOTHING},
    {ALWAYS,  ONCE,            5,    0,    1,    0, 14000, 4, 1.0, 0,  HP(100), 0, NOTHING},
    {ALWAYS,  ONCE,            4,    0,    1, 3100, 15000, 6, 1.0, 60, HP(50),  0, NOTHING},
    {ALWAYS,  ONCE,            4,    0,    1, 3500, 17000, 6, 1.0, 30, HP(50),  0, NOTHING},
};

// Each difficulty gets exactly one objective, the kind 7 machine at (0, 18000). The phase's
// threshold of 0 lets phase 6 start once no objective is left, even if the player has not passed
// its line. In the 2 x 4 block only j = 3, at (-1950, 16950), has flags 48 instead of 32.
const WaveRow kPhase5[] = {
    {NORMAL,  ONCE,            7,    2,    1, 0, 18000, 12, 1.2, 12, HP(500), 1, NOTHING},
    {NORMAL,  ONCE,            6,    1,    1, 0,  5000,  6, 1.0, 30, HP(50),  0, NOTHING}, // far behind
    {EASY,    ONCE,            7,    18,   1, 0, 18000, 12, 1.2, 12, HP(300), 1, NOTHING},
    {EASY,    ONCE,            4,    1,    1, 0,  5000,  6, 1.0, 30, HP(50),  0, NOTHING}, // far behind
    {ALWAYS,  LOOP(0, 7),      13,   J(j == 3 ? 48 : 32), 2, J((j % 2) * 600 - 2550), J((j / 2) * 600 + 16350), 0, 0, 0, HP(150), 0, NOTHING},
};

// NORMAL's six objectives form an arc: j = 0 is at (-7500, 18500) and j = 2 at (-1500, 20500). The
// 2.5f makes the offset fractional, so the two middle machines share the highest y. EASY has five,
// with its own x formula but the same y formula, so its arc is not symmetric. In the last row j =
// 0 and 1 are turning kind 8 machines, and j = 2 and 3 are kind 13 with no turn.
const WaveRow kPhase6[] = {
    {NORMAL,  LOOP(0, 5),      4,    0,    1, J((j - 2.5f) * 3000), J(21000 - absF(2.5f - j) * 1000), 6, 1.0, 30, HP(100), 1, NOTHING},
    {NORMAL,  ONCE,            6,    1,    1, -2000, 4500, 6, 1.0, 30, HP(50), 0, NOTHING},
    {NORMAL,  ONCE,            6,    1,    1, -2500, 5000, 6, 1.0, 30, HP(50), 0, NOTHING},
    {EASY,    LOOP(0, 4),      4,    0,    1, J((j - 2) * 3000 + 500), J(21000 - absF(2.5f - j) * 1000), 6, 1.0, 12, HP(80), 1, NOTHING},
    {EASY,    ONCE,            6,    1,    1, -2000, 4500, 6, 1.0, 30, HP(50), 0, NOTHING},
    {ALLY_LOST, LOOP_N(2, 1),  7,    2,    0, J(-4000 + 4000 * j), J(-2000 + 1000 * j), 8, 1.5, 0, HP_EN(150, 200), 0, TEAM1_MAIN_ON_NORMAL(200, 1)},
    {ALWAYS,  LOOP(0, 3),      J(j < 2 ? 8 : 13), 32, 1, J((j % 2) * 600 - 1350), J((j / 2) * 600 + 22350), 0, J(j < 2 ? 0.5 : 0), 0, HP(100), 0, NOTHING},
};

// The block is filled downwards, two machines at a time, from y = 26550 to 24750; j = 7 ends at
// (-2550, 24750). Either difficulty adds six objectives: four from the ALWAYS rows and two of its
// own. In the ALLY_LOST row y dips to 6000 at j = 4 and rises by 1000 per step on both sides. EASY
// stops at j = 4, so only j = 2 gets missiles there, while NORMAL also arms j = 5.
const WaveRow kPhase7[] = {
    {ALWAYS,  LOOP(0, 7),      13,   J(j == 7 ? 48 : 32), 1, J(j % 2 == 1 ? -2550 : -1050), J(26550 - (j / 2) * 600), 0, 0, 0, HP(100), 0, NOTHING},
    {ALWAYS,  ONCE,            8,    32,   1, -1050, 27150, 0, 1.0, 0,  HP(100), 1, NOTHING},
    {ALWAYS,  ONCE,            8,    32,   1, -2550, 27150, 0, 1.0, 0,  HP(100), 1, NOTHING},
    {NORMAL,  ONCE,            6,    0,    1, -5000, 23000, 6, 1.0, 30, HP(50),  1, NOTHING},
    {NORMAL,  ONCE,            4,    0,    1,     0, 23000, 6, 1.1, 30, HP(50),  1, NOTHING},
    {EASY,    ONCE,            4,    0,    1,  5000, 23000, 6, 1.0, 30, HP(50),  1, NOTHING},
    {EASY,    ONCE,            4,    0,    1,  3000, 23000, 6, 1.1, 30, HP(50),  1, NOTHING},
    {ALWAYS,  ONCE,            6,    0,    1, 10000, 23000, 6, 1.0, 30, HP(50),  1, NOTHING},
    {ALWAYS,  ONCE,            4,    0,    1,  8000, 23000, 6, 1.1, 30, HP(50),  1, NOTHING},
    {ALWAYS,  ONCE,            5,    0,    1, -3000, 28000, 5, 1.1, 12, HP(50),  0, NOTHING},
    {ALWAYS,  ONCE,            5,    0,    1,  8000, 27000, 5, 1.1, 12, HP(50),  0, NOTHING},
    {ALLY_LOST, LOOP_N(8, 5),  5,    1,    0, J(-4000 + 2000 * j), J((std::abs(j - 4) + 6) * 1000), 6, 1.2, 0, HP(100), 0, TEAM1_ARMED_BY_J(100)},
};

// Both difficulties place two objectives at the same points, matching the wait settings of 2 and
// threshold 1: phase 9 may start when one is left. The ALLY_LOST pair starts far apart, at x =
// -15000 and 15000; EASY gets only the first.
const WaveRow kPhase8[] = {
    {NORMAL,  ONCE,            7,    2,    1, -7000, 26000, 7, 1.2, 30, HP(250), 1, NOTHING},
    {NORMAL,  ONCE,            7,    2,    1, -2000, 26000, 7, 1.2, 30, HP(250), 1, NOTHING},
    {EASY,    ONCE,            6,    0,    1, -7000, 26000, 7, 1.2, 30, HP(100), 1, NOTHING},
    {EASY,    ONCE,            7,    18,   1, -2000, 26000, 7, 1.2, 30, HP(250), 1, NOTHING},
    {ALLY_LOST, LOOP_N(2, 1),  7,    2,    0, J(-15000 + 30000 * j), J(-4000 + 1000 * j), 8, 1.5, 0, HP_EN(150, 200), 0, TEAM1_MAIN_ON_NORMAL(200, 1)},
};

// After the fortress.
const WaveRow kPhase9[] = {
    {ALWAYS,  ONCE,            7,    0,    1, 10000, 28000, 8, 1.0, 30, HP(200), 0, NOTHING},
    {ALWAYS,  ONCE,            7,    0,    1,  8000, 22000, 8, 1.0, 30, HP(200), 0, NOTHING},
    {ALWAYS,  ONCE,            5,    1,    1, -9000, 18000, 5, 1.0, 30, HP(100), 0, NOTHING},
    {ALWAYS,  LOOP(-3, 3),     13,   J(j == 0 ? 48 : 32), 1, J(-4050 + 600 * j), 34950, 0, 0, 0, HP(50), 0, NOTHING},
    {ALLY_LOST, LOOP_N(10, 6), 4,    1,    0, J(-4000 + 2000 * j), J((std::abs(j - 4) + 2) * 3000), 6, 1.2, 0, HP_EN(50, 100), 0, TEAM1_MAIN_ON_NORMAL(50, 2)},
    {ALLY_LOST, LOOP_N(2, 1),  7,    3,    0, J(-9000 + 20000 * j), 2000, 6, 1.5, 0, HP_EN(150, 200), 0, TEAM1(200)},
};

// Entry 10 of the phase list has neither rows nor a prelude, so runStage() does not step past it
// by itself; these rows are released on the first call that finds the phase number at 11. The
// entry has no trigger and sets no wait. In the six-machine row y falls from 28000 at j = 0 to
// 16000 at j = 4, then is 19000 at j = 5.
const WaveRow kPhase11[] = {
    {ALWAYS,  ONCE,            7,    0,    1,  6000, 20000, 8, 1.0, 24, HP(200), 0, NOTHING},
    {ALWAYS,  ONCE,            5,    1,    1, -6000, 26000, 5, 1.0, 12, HP(100), 0, NOTHING},
    {ALWAYS,  ONCE,            5,    1,    1, -7500, 26000, 5, 1.0, 18, HP(100), 0, NOTHING},
    {ALWAYS,  ONCE,            6,    1,    1,  6500, 23000, 6, 1.0, 30, HP(100), 0, NOTHING},
    {ALWAYS,  ONCE,            6,    1,    1,  6000, 23000, 6, 1.0, 30, HP(100), 0, NOTHING},
    {ALLY_LOST, LOOP(0, 5),    4,    1,    0, J(-4000 + 2000 * j), J(std::abs(j - 4) * 3000 + 16000), 6, 1.2, 0, HP_EN(50, 100), 0, TEAM1(50)},
    {ALLY_LOST, LOOP(0, 1),    5,    1,    0, J(4000 + 2000 * j), 19000, 6, 1.2, 0, HP_EN(50, 100), 0, TEAM1(100)},
    {ALLY_LOST, ONCE,          7,    2,    0,     0, 16000, 8, 1.4, 24, HP(200), 0, TEAM1(300)},
};
// clang-format on

#define ROWS(table) table, std::size(table)

} // namespace

// clang-format off
const PhaseScript kStagePhases[12] = {
    // trigger     prelude                rows               sets wait, waitKills, threshold
    {false, 0,     Prelude::None,      ROWS(kPhase0),  true,  0, 0},
    {true,  0,     Prelude::AllyJoins, ROWS(kPhase1),  true,  0, 0},
    {true,  4000,  Prelude::None,      ROWS(kPhase2),  true,  0, 0},
    {true,  7000,  Prelude::None,      ROWS(kPhase3),  true,  0, 0},
    {true,  10000, Prelude::None,      ROWS(kPhase4),  true,  0, 0},
    {true,  13000, Prelude::None,      ROWS(kPhase5),  true,  1, 0},
    {true,  18000, Prelude::None,      ROWS(kPhase6),  true,  5, 2},
    {true,  20000, Prelude::None,      ROWS(kPhase7),  true,  6, 4},
    {true,  22000, Prelude::None,      ROWS(kPhase8),  true,  2, 1},
    {true,  24000, Prelude::Fortress,  ROWS(kPhase9),  true, 13, -1},
    {false, 0,     Prelude::None,      nullptr, 0,     false, 0, 0}, // waits for the boss
    {false, 0,     Prelude::None,      ROWS(kPhase11), false, 0, 0},
};

// `c` is the cell's offset from the centre, where the boss stands. The search takes the first
// entry whose `c` and condition both match, so the two entries for 0 need conditions that exclude
// each other. Only entries with `true` have their heading overwritten: the cell at -1 faces 0
// degrees and its opposite at 1 faces 180. One boss and the twelve other cells make 13 objectives,
// the wait count given for phase 9.
const FortressCell kFortressCells[] = {
    // c    when           kind flags turn  hp   objective  heading
    {  0,  When::Normal,    11, 36,  1.5f, 300, 1, false, 0},   // boss, first form
    {  0,  When::NotNormal, 12, 40,  1.5f, 300, 1, false, 0},   // boss, last form
    { -1,  When::Always,    15, 32,  0.0f, 200, 1, true,  0},   // repair turrets facing the boss
    { -7,  When::Always,    15, 32,  0.0f, 200, 1, true,  90},
    {  1,  When::Always,    15, 32,  0.0f, 200, 1, true,  180},
    {  7,  When::Always,    15, 32,  0.0f, 200, 1, true,  270},
    { -6,  When::Always,    10, 32,  0.8f, 100, 1, false, 0},
    {  6,  When::Always,    10, 32,  0.8f, 100, 1, false, 0},
    { -8,  When::Always,     8, 32,  1.5f, 100, 1, false, 0},
    {  8,  When::Always,     8, 32,  1.5f, 100, 1, false, 0},
    {-18,  When::Always,     8, 32,  0.4f, 120, 1, false, 0},
    { 18,  When::Always,     8, 32,  0.4f, 120, 1, false, 0},
    {-24,  When::Always,     9, 32,  0.2f,  80, 1, false, 0},
    { 24,  When::Always,     9, 32,  0.2f,  80, 1, false, 0},
};
// clang-format on
const size_t kFortressCellCount = std::size(kFortressCells);
// Stands in for each cell not listed above. Its `c` is not read when the fortress is built, and
// its objective of 0 keeps plain blocks out of the 13.
const FortressCell kFortressBlock = {0, When::Always, 14, 32, 0.0f, 30, 0, false, 0};
