// The stage script: every wave under NORMAL, EASY and with the ally lost,
// the triggers (distance, hostiles left, objectives left), the ally joining
// or turning hostile, the boss fortress and the final wave.
#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/music_stream.h"
#include "core/game.h"
#include "machines/enemy.h"
#include "machines/player.h"
#include "projectiles/bullet.h"
#include "support/test_game.h"
#include "world/stage.h"

namespace {

// Lies outside the headings the tables use, 0 to 270, so it can't be mistaken for an expected
// value.
constexpr float kAnyHeading = 1000.0f;

// One expected spawn. `when`: "*" always, "N" NORMAL, "E" EASY, "L" ally
// lost, "LN" ally lost and not EASY, "LE" ally lost on EASY.
struct Want {
    // Difficulty 0, not yet chosen, matches neither "N" nor "E", but it does match "LN", which
    // only rules out EASY.
    const char* when;
    // `flags` also decides where compare() looks for the row: bit 32 marks a ground object, the
    // rest are expected at the tail of the list.
    int kind, flags, team; // team after the "then" actions
    float x, y, speed, turn;
    // hpEasy applies when the difficulty is exactly 2 and hpNormal otherwise, so an unchosen
    // difficulty gets the NORMAL hit points. The same value is expected for hp and maxHp.
    int lead, hpEasy, hpNormal, objective;
    int value;                // -1: not checked
    float heading;            // kAnyHeading: not checked
    int mainNormal, mainEasy; // main bullet type, 0: not checked
    int subSlots;             // -1 not checked, 0 none, n: a new launcher of n missiles
};

// These macros fill the last five fields of a Want: value, heading, the two main bullet types and
// subSlots. A new field at the end of the struct has to be added to each of them.
#define PLAIN -1, kAnyHeading, 0, 0, -1
// Value and weapons are left unchecked here; only the heading of 90 is.
#define NEUTRAL_ALLY -1, 90.0f, 0, 0, -1
// Spawned on the player's side (heading 90), then made hostile.
#define TURNED(v) v, 90.0f, 0, 0, -1
// The second and third arguments are the main bullet type under NORMAL and EASY, in that order,
// which is the reverse of the hit point columns.
#define TURNED_MAIN(v, n, e) v, 90.0f, n, e, -1
// `sub` 0 demands that there is no sub weapon, which differs from the -1 in the other macros,
// where it isn't looked at.
#define TURNED_ARMED(v, n, e, sub) v, 90.0f, n, e, sub

// clang-format off
const std::vector<Want> kPhase0 = {
    {"*", 7, 2, 2, -600, -2800, 5, 1.5, 0, 500, 500, 0, NEUTRAL_ALLY},
    {"*", 2, 0, 1, -500, -500, 0, 0, 0, 20, 20, 0, PLAIN},
    {"*", 3, 0, 1, 500, -500, 0, 0, 0, 5, 5, 0, PLAIN},
};
// Rows stand in spawn order. compare() sorts them into ground and airborne lists first, so only
// the order within each of those two groups matters, not how they are mixed here.
const std::vector<Want> kPhase1 = {
    {"L", 4, 1, 1, -4000, -8000, 5, 1.0, 0, 50, 100, 0, TURNED(50)},
    {"L", 4, 1, 1, -3000, -8000, 5, 1.0, 0, 50, 100, 0, TURNED(50)},
    {"L", 4, 1, 1, -2000, -8000, 5, 1.0, 0, 50, 100, 0, TURNED(50)},
    {"L", 4, 1, 1, -1000, -8000, 5, 1.0, 0, 50, 100, 0, TURNED(50)},
    {"*", 4, 0, 1, 600, 4000, 4, 1.0, 0, 50, 50, 0, PLAIN},
    {"*", 4, 0, 1, 700, 5200, 4, 1.0, 0, 50, 50, 0, PLAIN},
    {"*", 13, 32, 2, -1650, 2850, 0, 0, 0, 100, 100, 0, PLAIN},
    {"*", 13, 32, 2, -1350, 2850, 0, 0, 0, 100, 100, 0, PLAIN},
    {"*", 13, 32, 2, -1650, 3150, 0, 0, 0, 100, 100, 0, PLAIN},
    {"*", 13, 32, 2, -1350, 3150, 0, 0, 0, 100, 100, 0, PLAIN},
};
// NORMAL expects three fighters on the negative x side, EASY two on the positive side. The ground
// objects are the same for both.
const std::vector<Want> kPhase2 = {
    {"N", 4, 0, 1, -1300, 7000, 4, 1.0, 0, 50, 50, 0, PLAIN},
    {"N", 4, 0, 1, -1500, 8200, 4, 1.0, 6, 50, 50, 0, PLAIN},
    {"N", 4, 0, 1, -1100, 9400, 4, 1.0, 12, 50, 50, 0, PLAIN},
    {"E", 4, 0, 1, 1300, 7000, 4, 1.0, 0, 50, 50, 0, PLAIN},
    {"E", 4, 0, 1, 1500, 8200, 4, 1.0, 6, 50, 50, 0, PLAIN},
    {"*", 13, 32, 2, -1950, 8550, 0, 0, 0, 100, 100, 0, PLAIN},
    {"*", 13, 32, 2, -1350, 8550, 0, 0, 0, 100, 100, 0, PLAIN},
    {"*", 13, 32, 2, -1950, 9150, 0, 0, 0, 100, 100, 0, PLAIN},
    {"*", 13, 32, 2, -1350, 9150, 0, 0, 0, 100, 100, 0, PLAIN},
    {"*", 13, 32, 2, -1950, 9750, 0, 0, 0, 100, 100, 0, PLAIN},
    {"*", 13, 32, 2, -1350, 9750, 0, 0, 0, 100, 100, 0, PLAIN},
};
// An "LN" row and the "LE" row after it describe one place in the formation: same position, kind 6
// under NORMAL and kind 4 on EASY. Just one of the two applies in a given scenario, so the spawn
// order holds.
const std::vector<Want> kPhase3 = {
    {"N", 4, 0, 1, -1000, 10000, 4, 1.0, 0, 50, 50, 0, PLAIN},
    {"N", 4, 0, 1, -1100, 11300, 4, 1.0, 30, 50, 50, 0, PLAIN},
    {"N", 4, 0, 1, -900, 12600, 4, 1.0, 60, 50, 50, 0, PLAIN},
    {"E", 4, 0, 1, 1000, 10000, 4, 1.0, 0, 50, 50, 0, PLAIN},
    {"E", 4, 0, 1, 1400, 11300, 4, 1.0, 30, 50, 50, 0, PLAIN},
    {"L", 4, 0, 1, -8000, -500, 7, 1.5, 0, 50, 100, 0, TURNED(50)},
    {"LN", 6, 0, 1, -6000, 0, 7, 1.5, 0, 50, 100, 0, TURNED(50)},
    {"LE", 4, 0, 1, -6000, 0, 7, 1.5, 0, 50, 100, 0, TURNED(50)},
    {"L", 4, 0, 1, -4000, 500, 7, 1.5, 0, 50, 100, 0, TURNED(50)},
    {"LN", 6, 0, 1, -2000, 1000, 7, 1.5, 0, 50, 100, 0, TURNED(50)},
    {"LE", 4, 0, 1, -2000, 1000, 7, 1.5, 0, 50, 100, 0, TURNED(50)},
    {"L", 4, 0, 1, 0, 1500, 7, 1.5, 0, 50, 100, 0, TURNED(50)},
    {"*", 4, 0, 1, 3000, 11600, 6, 1.0, 30, 50, 50, 0, PLAIN},
    {"*", 13, 32, 2, -1950, 11250, 0, 0, 0, 100, 100, 0, PLAIN},
    {"*", 13, 32, 2, -1950, 11850, 0, 0, 0, 100, 100, 0, PLAIN},
    {"*", 13, 32, 2, -1950, 12450, 0, 0, 0, 100, 100, 0, PLAIN},
    {"*", 13, 32, 2, -1950, 13050, 0, 0, 0, 100, 100, 0, PLAIN},
    {"*", 13, 32, 2, -1950, 13650, 0, 0, 0, 100, 100, 0, PLAIN},
};
// `value` is 100 for both kinds in the rows for the lost ally, although their hit points on EASY
// are 50. The two figures are checked separately.
const std::vector<Want> kPhase4 = {
    {"L", 5, 1, 1, -15000, -2000, 6, 1.5, 0, 50, 100, 0, TURNED(100)},
    {"L", 6, 1, 1, -12000, -1500, 6, 1.5, 0, 50, 100, 0, TURNED(100)},
    {"L", 5, 1, 1, -9000, -1000, 6, 1.5, 0, 50, 100, 0, TURNED(100)},
    {"L", 6, 1, 1, -6000, -500, 6, 1.5, 0, 50, 100, 0, TURNED(100)},
    {"N", 4, 0, 1, 3000, 14500, 6, 1.0, 30, 50, 50, 0, PLAIN},
    {"*", 5, 0, 1, 0, 14000, 4, 1.0, 0, 100, 100, 0, PLAIN},
    {"*", 4, 0, 1, 3100, 15000, 6, 1.0, 60, 50, 50, 0, PLAIN},
    {"*", 4, 0, 1, 3500, 17000, 6, 1.0, 30, 50, 50, 0, PLAIN},
};
// Flags are bit sums: 18 is 16 + 2 and 48 is 32 + 16, so the row with 48 still counts as a ground
// object. One objective spawns under either difficulty, which matches the wait count of 1 expected
// after this phase.
const std::vector<Want> kPhase5 = {
    {"N", 7, 2, 1, 0, 18000, 12, 1.2, 12, 500, 500, 1, PLAIN},
    {"N", 6, 1, 1, 0, 5000, 6, 1.0, 30, 50, 50, 0, PLAIN},
    {"E", 7, 18, 1, 0, 18000, 12, 1.2, 12, 300, 300, 1, PLAIN},
    {"E", 4, 1, 1, 0, 5000, 6, 1.0, 30, 50, 50, 0, PLAIN},
    {"*", 13, 32, 2, -2550, 16350, 0, 0, 0, 150, 150, 0, PLAIN},
    {"*", 13, 32, 2, -1950, 16350, 0, 0, 0, 150, 150, 0, PLAIN},
    {"*", 13, 32, 2, -2550, 16950, 0, 0, 0, 150, 150, 0, PLAIN},
    {"*", 13, 48, 2, -1950, 16950, 0, 0, 0, 150, 150, 0, PLAIN},
    {"*", 13, 32, 2, -2550, 17550, 0, 0, 0, 150, 150, 0, PLAIN},
    {"*", 13, 32, 2, -1950, 17550, 0, 0, 0, 150, 150, 0, PLAIN},
    {"*", 13, 32, 2, -2550, 18150, 0, 0, 0, 150, 150, 0, PLAIN},
    {"*", 13, 32, 2, -1950, 18150, 0, 0, 0, 150, 150, 0, PLAIN},
};
// NORMAL brings six objectives and EASY five, but the wait count expected afterwards is 5 for
// both. Here the ground objects are on team 1, where those of the earlier phases are on team 2.
const std::vector<Want> kPhase6 = {
    {"N", 4, 0, 1, -7500, 18500, 6, 1.0, 30, 100, 100, 1, PLAIN},
    {"N", 4, 0, 1, -4500, 19500, 6, 1.0, 30, 100, 100, 1, PLAIN},
    {"N", 4, 0, 1, -1500, 20500, 6, 1.0, 30, 100, 100, 1, PLAIN},
    {"N", 4, 0, 1, 1500, 20500, 6, 1.0, 30, 100, 100, 1, PLAIN},
    {"N", 4, 0, 1, 4500, 19500, 6, 1.0, 30, 100, 100, 1, PLAIN},
    {"N", 4, 0, 1, 7500, 18500, 6, 1.0, 30, 100, 100, 1, PLAIN},
    {"N", 6, 1, 1, -2000, 4500, 6, 1.0, 30, 50, 50, 0, PLAIN},
    {"N", 6, 1, 1, -2500, 5000, 6, 1.0, 30, 50, 50, 0, PLAIN},
    {"E", 4, 0, 1, -5500, 18500, 6, 1.0, 12, 80, 80, 1, PLAIN},
    {"E", 4, 0, 1, -2500, 19500, 6, 1.0, 12, 80, 80, 1, PLAIN},
    {"E", 4, 0, 1, 500, 20500, 6, 1.0, 12, 80, 80, 1, PLAIN},
    {"E", 4, 0, 1, 3500, 20500, 6, 1.0, 12, 80, 80, 1, PLAIN},
    {"E", 4, 0, 1, 6500, 19500, 6, 1.0, 12, 80, 80, 1, PLAIN},
    {"E", 6, 1, 1, -2000, 4500, 6, 1.0, 30, 50, 50, 0, PLAIN},
    {"L", 7, 2, 1, -4000, -2000, 8, 1.5, 0, 150, 200, 0, TURNED_MAIN(200, 1, 3)},
    {"LN", 7, 2, 1, 0, -1000, 8, 1.5, 0, 150, 200, 0, TURNED_MAIN(200, 1, 3)},
    {"*", 8, 32, 1, -1350, 22350, 0, 0.5, 0, 100, 100, 0, PLAIN},
    {"*", 8, 32, 1, -750, 22350, 0, 0.5, 0, 100, 100, 0, PLAIN},
    {"*", 13, 32, 1, -1350, 22950, 0, 0, 0, 100, 100, 0, PLAIN},
    {"*", 13, 32, 1, -750, 22950, 0, 0, 0, 100, 100, 0, PLAIN},
};
// Either difficulty gets six objectives: two ground objects of kind 8, two machines of its own and
// two common ones. With the ally lost, eight more machines come under NORMAL and five on EASY, and
// only those with a 5 in the last column carry a launcher.
const std::vector<Want> kPhase7 = {
    {"*", 13, 32, 1, -1050, 26550, 0, 0, 0, 100, 100, 0, PLAIN},
    {"*", 13, 32, 1, -2550, 26550, 0, 0, 0, 100, 100, 0, PLAIN},
    {"*", 13, 32, 1, -1050, 25950, 0, 0, 0, 100, 100, 0, PLAIN},
    {"*", 13, 32, 1, -2550, 25950, 0, 0, 0, 100, 100, 0, PLAIN},
    {"*", 13, 32, 1, -1050, 25350, 0, 0, 0, 100, 100, 0, PLAIN},
    {"*", 13, 32, 1, -2550, 25350, 0, 0, 0, 100, 100, 0, PLAIN},
    {"*", 13, 32, 1, -1050, 24750, 0, 0, 0, 100, 100, 0, PLAIN},
    {"*", 13, 48, 1, -2550, 24750, 0, 0, 0, 100, 100, 0, PLAIN},
    {"*", 8, 32, 1, -1050, 27150, 0, 1.0, 0, 100, 100, 1, PLAIN},
    {"*", 8, 32, 1, -2550, 27150, 0, 1.0, 0, 100, 100, 1, PLAIN},
    {"N", 6, 0, 1, -5000, 23000, 6, 1.0, 30, 50, 50, 1, PLAIN},
    {"N", 4, 0, 1, 0, 23000, 6, 1.1, 30, 50, 50, 1, PLAIN},
    {"E", 4, 0, 1, 5000, 23000, 6, 1.0, 30, 50, 50, 1, PLAIN},
    {"E", 4, 0, 1, 3000, 23000, 6, 1.1, 30, 50, 50, 1, PLAIN},
    {"*", 6, 0, 1, 10000, 23000, 6, 1.0, 30, 50, 50, 1, PLAIN},
    {"*", 4, 0, 1, 8000, 23000, 6, 1.1, 30, 50, 50, 1, PLAIN},
    {"*", 5, 0, 1, -3000, 28000, 5, 1.1, 12, 50, 50, 0, PLAIN},
    {"*", 5, 0, 1, 8000, 27000, 5, 1.1, 12, 50, 50, 0, PLAIN},
    {"L", 5, 1, 1, -4000, 10000, 6, 1.2, 0, 100, 100, 0, TURNED_ARMED(100, 6, 6, 0)},
    {"L", 5, 1, 1, -2000, 9000, 6, 1.2, 0, 100, 100, 0, TURNED_ARMED(100, 1, 6, 0)},
    {"L", 5, 1, 1, 0, 8000, 6, 1.2, 0, 100, 100, 0, TURNED_ARMED(100, 6, 6, 5)},
    {"L", 5, 1, 1, 2000, 7000, 6, 1.2, 0, 100, 100, 0, TURNED_ARMED(100, 6, 6, 0)},
    {"L", 5, 1, 1, 4000, 6000, 6, 1.2, 0, 100, 100, 0, TURNED_ARMED(100, 1, 6, 0)},
    {"LN", 5, 1, 1, 6000, 7000, 6, 1.2, 0, 100, 100, 0, TURNED_ARMED(100, 6, 6, 5)},
    {"LN", 5, 1, 1, 8000, 8000, 6, 1.2, 0, 100, 100, 0, TURNED_ARMED(100, 6, 6, 0)},
    {"LN", 5, 1, 1, 10000, 9000, 6, 1.2, 0, 100, 100, 0, TURNED_ARMED(100, 1, 6, 0)},
};
// Two objectives under either difficulty, though on EASY one of them is a weaker kind 6 with 100
// hit points in place of a second kind 7.
const std::vector<Want> kPhase8 = {
    {"N", 7, 2, 1, -7000, 26000, 7, 1.2, 30, 250, 250, 1, PLAIN},
    {"N", 7, 2, 1, -2000, 26000, 7, 1.2, 30, 250, 250, 1, PLAIN},
    {"E", 6, 0, 1, -7000, 26000, 7, 1.2, 30, 100, 100, 1, PLAIN},
    {"E", 7, 18, 1, -2000, 26000, 7, 1.2, 30, 250, 250, 1, PLAIN},
    {"L", 7, 2, 1, -15000, -4000, 8, 1.5, 0, 150, 200, 0, TURNED_MAIN(200, 1, 3)},
    {"LN", 7, 2, 1, 15000, -3000, 8, 1.5, 0, 150, 200, 0, TURNED_MAIN(200, 1, 3)},
};
// The fortress comes first in phase 9; it is checked separately and these
// are the machines spawned after it.
const std::vector<Want> kPhase9AfterFortress = {
    {"*", 7, 0, 1, 10000, 28000, 8, 1.0, 30, 200, 200, 0, PLAIN},
    {"*", 7, 0, 1, 8000, 22000, 8, 1.0, 30, 200, 200, 0, PLAIN},
    {"*", 5, 1, 1, -9000, 18000, 5, 1.0, 30, 100, 100, 0, PLAIN},
    {"*", 13, 32, 1, -5850, 34950, 0, 0, 0, 50, 50, 0, PLAIN},
    {"*", 13, 32, 1, -5250, 34950, 0, 0, 0, 50, 50, 0, PLAIN},
    {"*", 13, 32, 1, -4650, 34950, 0, 0, 0, 50, 50, 0, PLAIN},
    {"*", 13, 48, 1, -4050, 34950, 0, 0, 0, 50, 50, 0, PLAIN},
    {"*", 13, 32, 1, -3450, 34950, 0, 0, 0, 50, 50, 0, PLAIN},
    {"*", 13, 32, 1, -2850, 34950, 0, 0, 0, 50, 50, 0, PLAIN},
    {"*", 13, 32, 1, -2250, 34950, 0, 0, 0, 50, 50, 0, PLAIN},
    {"L", 4, 1, 1, -4000, 18000, 6, 1.2, 0, 50, 100, 0, TURNED_MAIN(50, 2, 3)},
    {"L", 4, 1, 1, -2000, 15000, 6, 1.2, 0, 50, 100, 0, TURNED_MAIN(50, 2, 3)},
    {"L", 4, 1, 1, 0, 12000, 6, 1.2, 0, 50, 100, 0, TURNED_MAIN(50, 2, 3)},
    {"L", 4, 1, 1, 2000, 9000, 6, 1.2, 0, 50, 100, 0, TURNED_MAIN(50, 2, 3)},
    {"L", 4, 1, 1, 4000, 6000, 6, 1.2, 0, 50, 100, 0, TURNED_MAIN(50, 2, 3)},
    {"L", 4, 1, 1, 6000, 9000, 6, 1.2, 0, 50, 100, 0, TURNED_MAIN(50, 2, 3)},
    {"LN", 4, 1, 1, 8000, 12000, 6, 1.2, 0, 50, 100, 0, TURNED_MAIN(50, 2, 3)},
    {"LN", 4, 1, 1, 10000, 15000, 6, 1.2, 0, 50, 100, 0, TURNED_MAIN(50, 2, 3)},
    {"LN", 4, 1, 1, 12000, 18000, 6, 1.2, 0, 50, 100, 0, TURNED_MAIN(50, 2, 3)},
    {"LN", 4, 1, 1, 14000, 21000, 6, 1.2, 0, 50, 100, 0, TURNED_MAIN(50, 2, 3)},
    {"L", 7, 3, 1, -9000, 2000, 6, 1.5, 0, 150, 200, 0, TURNED_MAIN(200, 3, 3)},
    {"LN", 7, 3, 1, 11000, 2000, 6, 1.5, 0, 150, 200, 0, TURNED_MAIN(200, 3, 3)},
};
// No row here depends on NORMAL or EASY; only the hit points of the turned machines do. The last
// row shows that value and hit points are independent, 300 against 200.
const std::vector<Want> kPhase11 = {
    {"*", 7, 0, 1, 6000, 20000, 8, 1.0, 24, 200, 200, 0, PLAIN},
    {"*", 5, 1, 1, -6000, 26000, 5, 1.0, 12, 100, 100, 0, PLAIN},
    {"*", 5, 1, 1, -7500, 26000, 5, 1.0, 18, 100, 100, 0, PLAIN},
    {"*", 6, 1, 1, 6500, 23000, 6, 1.0, 30, 100, 100, 0, PLAIN},
    {"*", 6, 1, 1, 6000, 23000, 6, 1.0, 30, 100, 100, 0, PLAIN},
    {"L", 4, 1, 1, -4000, 28000, 6, 1.2, 0, 50, 100, 0, TURNED(50)},
    {"L", 4, 1, 1, -2000, 25000, 6, 1.2, 0, 50, 100, 0, TURNED(50)},
    {"L", 4, 1, 1, 0, 22000, 6, 1.2, 0, 50, 100, 0, TURNED(50)},
    {"L", 4, 1, 1, 2000, 19000, 6, 1.2, 0, 50, 100, 0, TURNED(50)},
    {"L", 4, 1, 1, 4000, 16000, 6, 1.2, 0, 50, 100, 0, TURNED(50)},
    {"L", 4, 1, 1, 6000, 19000, 6, 1.2, 0, 50, 100, 0, TURNED(50)},
    {"L", 5, 1, 1, 4000, 19000, 6, 1.2, 0, 50, 100, 0, TURNED(100)},
    {"L", 5, 1, 1, 6000, 19000, 6, 1.2, 0, 50, 100, 0, TURNED(100)},
    {"L", 7, 2, 1, 0, 16000, 8, 1.4, 24, 200, 200, 0, TURNED(300)},
};

// The fortress seen from above, first row at y = 32250, first column at
// x = -4950, 300 apart. B boss; > ^ < v repair turrets facing right, up,
// left, down; K kind 9; C kind 8 at the corners; D kind 8 next to the boss;
// T kind 10; . blocks.
const char* const kFortressMap[7] = {
    "K.....C",
    ".......",
    "..D^T..",
    "..>B<..",
    "..TvD..",
    ".......",
    "C.....K",
};
// clang-format on

struct Scenario {
    // Treated as bits: 1 is NORMAL, 2 is EASY, 0 means not chosen yet.
    int difficulty;
    bool allyLost;
};

// Decides whether a row of a table is expected in this scenario. For {2, true} the tags "*", "E",
// "L" and "LE" apply; for {0, true} only "*", "L" and "LN" do.
bool applies(const char* when, const Scenario& s) {
    std::string w = when;
    if (w == "*") return true;
    if (w == "N") return (s.difficulty & 1) != 0;
    if (w == "E") return (s.difficulty & 2) != 0;
    if (w == "L") return s.allyLost;
    if (w == "LN") return s.allyLost && s.difficulty != 2;
    if (w == "LE") return s.allyLost && s.difficulty == 2;
    // A mistyped tag fails the test instead of quietly dropping its row from the expectations.
    ADD_FAILURE() << "bad tag " << w;
    return false;
}

// The expected fortress in spawn order (cells row by row).
std::vector<Want> fortressWants(const Scenario& s) {
    // Builds one Want per map cell, starting from a plain block and overriding what the letter
    // changes. The middle cell, row 3 and column 3, lands at -4950 + 900 = -4050 and 32250 + 900 =
    // 33150.
    std::vector<Want> out;
    const bool normal = (s.difficulty & 1) != 0;
    for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 7; ++col) {
            // The default is a plain block: kind 14 on the ground with 30 hit points, and no
            // objective.
            Want w = {"*", 14, 32, 1,    -4950.0f + 300 * col, 32250.0f + 300 * row, 0, 0, 0,
                      30,  30, 0,  PLAIN};
            switch (kFortressMap[row][col]) {
            case 'B':
                // The boss differs by difficulty in kind and in one flag bit: 36 is 32 + 4, 40 is
                // 32 + 8. Its hit points are the same.
                w.kind = normal ? 11 : 12;
                w.flags = normal ? 36 : 40;
                w.turn = 1.5f;
                w.hpEasy = w.hpNormal = 300;
                w.objective = 1;
                break;
            case '>':
            case '^':
            case '<':
            case 'v':
                w.kind = 15;
                w.hpEasy = w.hpNormal = 200;
                w.objective = 1;
                // The position in the string times 90 gives the heading: '>' 0, '^' 90, '<' 180,
                // 'v' 270. Later rows have a larger y, so the '^' printed above the boss lies at a
                // smaller y and looks towards it.
                w.heading = std::string(">^<v").find(kFortressMap[row][col]) * 90.0f;
                break;
            case 'D':
                w.kind = 8, w.turn = 1.5f, w.hpEasy = w.hpNormal = 100, w.objective = 1;
                break;
            case 'C':
                w.kind = 8, w.turn = 0.4f, w.hpEasy = w.hpNormal = 120, w.objective = 1;
                break;
            case 'K':
                w.kind = 9, w.turn = 0.2f, w.hpEasy = w.hpNormal = 80, w.objective = 1;
                break;
            case 'T':
                w.kind = 10, w.turn = 0.8f, w.hpEasy = w.hpNormal = 100, w.objective = 1;
                break;
            }
            // Plain blocks are pushed too, so the list has 49 entries and the boss ends up at
            // index 3 * 7 + 3 = 24.
            out.push_back(w);
        }
    }
    return out;
}

// Compares one spawned machine with its row. The ASSERT lines leave only this helper, so after a
// missing weapon the caller still goes on to the next machine.
void expectMatches(const Want& w, const Enemy* e, const Scenario& s) {
    EXPECT_EQ(e->kind, w.kind);
    EXPECT_EQ(e->flags, w.flags);
    EXPECT_EQ(e->team, w.team);
    EXPECT_EQ(e->position[0], w.x);
    EXPECT_EQ(e->position[1], w.y);
    EXPECT_EQ(e->position[2], 0.0f);
    EXPECT_EQ(e->speed, w.speed);
    EXPECT_FLOAT_EQ(e->maxTurnRate, w.turn);
    EXPECT_EQ(e->lead, w.lead);
    // Only exactly 2 selects the EASY column, so difficulty 0 is checked against full NORMAL hit
    // points.
    const int hp = s.difficulty == 2 ? w.hpEasy : w.hpNormal;
    EXPECT_EQ(e->hp, hp);
    EXPECT_EQ(e->maxHp, hp);
    EXPECT_EQ(e->objective, w.objective != 0);
    // Expected whatever the team, so neutral objects have the player as their target as well.
    EXPECT_EQ(e->target, theGame->player);
    if (w.value >= 0) {
        EXPECT_EQ(e->value, w.value);
    }
    if (w.heading != kAnyHeading) {
        EXPECT_FLOAT_EQ(e->heading, w.heading);
    }
    // Chosen by the same rule as the hit points. Zero in the table skips the check, so a row can't
    // demand bullet type 0.
    const int main = s.difficulty == 2 ? w.mainEasy : w.mainNormal;
    if (main != 0) {
        ASSERT_NE(e->mainWeapon, nullptr);
        EXPECT_EQ(e->mainWeapon->bulletType, main);
    }
    // A value of -1 passes both this test and the next one, which leaves the sub weapon
    // unexamined.
    if (w.subSlots == 0) {
        EXPECT_EQ(e->subWeapon, nullptr);
    }
    if (w.subSlots > 0) {
        ASSERT_NE(e->subWeapon, nullptr);
        const BulletHolder* sub = e->subWeapon;
        EXPECT_EQ(sub->slotCount, w.subSlots);
        EXPECT_EQ(sub->bulletType, 4);
        EXPECT_EQ(sub->owner, e);
        // The literal 1 is enough because the rows that ask for a launcher are machines turned
        // hostile.
        EXPECT_EQ(sub->team, 1);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(sub->colour[i], e->lineColour[i]);
    }
    // Holders follow their machine's final team (repair guns excepted).
    for (const BulletHolder* h = e->mainWeapon; h; h = h->next)
        if (h->bulletType != 10) {
            // Walks the chain from the main weapon. A machine that changed sides but kept a holder
            // on its old team would fail here; holders of bullet type 10 are passed over.
            EXPECT_EQ(h->team, w.team);
        }
}

// What one stage step added, split by bit 32 of the flags, because the two groups are put at
// opposite ends of the enemy list.
struct Spawned {
    std::vector<Enemy*> ground; // spawn order
    std::vector<Enemy*> air;    // spawn order
};

class StageTest : public ::testing::Test {
  protected:
    // Each test starts from a new game in the Playing state. The fixture member owns the game and
    // `game` is a shortcut to it, so the pointer is set before anything else uses it.
    void SetUp() override {
        game = fixture.game;
        game->newGame();
        game->state = Playing;
    }

    // Phase 0 under the given difficulty, as at the start of a game.
    void openStage(const Scenario& s) {
        // The difficulty has to be set before runStage() because machines get their hit points
        // from it as they spawn. allyLost is set afterwards, so the scenario's value stands
        // whatever the opening phase does with the flag.
        game->difficulty = s.difficulty;
        game->stagePhase = 0;
        runStage();
        game->allyLost = s.allyLost;
    }

    // One runStage; the machines it spawned, with their list placement checked:
    // ground objects right behind the head (newest first), the rest at the tail.
    Spawned step() {
        // Remembers the machines already present by address, so that what is in the list after
        // runStage() but not in this set is new.
        std::set<Enemy*> old;
        for (Enemy* e = game->enemies->nextEnemy; e; e = e->nextEnemy)
            old.insert(e);
        runStage();
        Spawned out;
        // Tracks the expected list order: new ground objects, then the old machines, then new
        // airborne ones. An old machine after a new airborne one, or a new ground object after an
        // old machine, is a failure.
        bool seenOld = false;
        for (Enemy* e = game->enemies->nextEnemy; e; e = e->nextEnemy) {
            if (old.count(e)) {
                seenOld = true;
                EXPECT_TRUE(out.air.empty()) << "old machine after a new airborne one";
                continue;
            }
            if (e->flags & 32) {
                EXPECT_FALSE(seenOld) << "new ground object behind older machines";
                EXPECT_TRUE(out.air.empty());
                // Ground objects are met newest first, so inserting each at the front turns the
                // list back into spawn order. Airborne ones are met in spawn order and can simply
                // be appended.
                out.ground.insert(out.ground.begin(), e);
            } else {
                out.air.push_back(e);
            }
        }
        return out;
    }

    // Splits the expected rows the same way step() splits the machines, then compares the groups
    // pairwise by index.
    static void compare(const std::vector<Want>& wants, const Spawned& got, const Scenario& s) {
        std::vector<Want> ground, air;
        for (const Want& w : wants)
            if (applies(w.when, s)) ((w.flags & 32) ? ground : air).push_back(w);
        // Both counts are asserted before the loops, as these index the two vectors side by side
        // and would run past the end of a shorter one.
        ASSERT_EQ(got.ground.size(), ground.size());
        ASSERT_EQ(got.air.size(), air.size());
        for (size_t i = 0; i < ground.size(); ++i) {
            SCOPED_TRACE("ground object " + std::to_string(i));
            expectMatches(ground[i], got.ground[i], s);
        }
        for (size_t i = 0; i < air.size(); ++i) {
            SCOPED_TRACE("machine " + std::to_string(i));
            expectMatches(air[i], got.air[i], s);
        }
    }

    // Returns the first match from the front of the list, skipping the head, or nullptr. When
    // several machines share a kind, list order decides which one is found.
    Enemy* findKind(int kind) {
        for (Enemy* e = game->enemies->nextEnemy; e; e = e->nextEnemy)
            if (e->kind == kind) return e;
        return nullptr;
    }

    TestGame fixture;
    Game* game = nullptr;
};

// One parameter of the Waves suite: a phase, a scenario and what must hold once the phase has
// fired.
struct WaveCase {
    int phase;
    Scenario scenario;
    // Points at one of the tables at namespace scope, which live as long as the program, so
    // copying a case is cheap and the pointer stays valid.
    const std::vector<Want>* wants;
    int waitKills, threshold; // afterwards
};

// googletest finds this by argument lookup and uses it to describe a failing case in words instead
// of dumping its bytes.
void PrintTo(const WaveCase& c, std::ostream* os) {
    *os << "phase " << c.phase << ", difficulty " << c.scenario.difficulty
        << (c.scenario.allyLost ? ", ally lost" : "");
}

class Waves : public StageTest, public ::testing::WithParamInterface<WaveCase> {};

// Jumps straight to one phase after the opening, makes it fire once and checks the whole wave,
// including where each machine was put in the list.
TEST_P(Waves, SpawnEveryRowOfThePhase) {
    const WaveCase& c = GetParam();
    openStage(c.scenario);
    game->stagePhase = c.phase;
    // 77 is a marker. A phase that sets the two counters must overwrite it, even with 0, and phase
    // 11 must leave it alone.
    game->stageWaitKills = 77;
    game->stageKillThreshold = 77;
    // The largest trigger distance is 24000, so 30000 fires whichever phase is under test.
    game->player->position[1] = 30000.0f; // beyond every trigger
    Spawned got = step();

    // Works on a copy, because for phase 9 the fortress cells have to go in front of the table's
    // rows to match the spawn order.
    std::vector<Want> wants = *c.wants;
    if (c.phase == 9) {
        std::vector<Want> all = fortressWants(c.scenario);
        all.insert(all.end(), wants.begin(), wants.end());
        wants = all;
    }
    compare(wants, got, c.scenario);
    EXPECT_EQ(game->stagePhase, c.phase + 1);
    EXPECT_EQ(game->stageWaitKills, c.waitKills);
    EXPECT_EQ(game->stageKillThreshold, c.threshold);
}

// Crosses ten phases with four scenarios and adds one special case, 41 in total. Phases 0 and 10
// have tests of their own below.
std::vector<WaveCase> waveCases() {
    struct PhaseData {
        int phase;
        const std::vector<Want>* wants;
        int waitKills, threshold;
    };
    // The last two columns are the wait count and the threshold. The phase after a wave may start
    // once the objectives left are at or below the threshold, so the -1 after phase 9 can't be met
    // by any count.
    const PhaseData phases[] = {
        {1, &kPhase1, 0, 0},     {2, &kPhase2, 0, 0}, {3, &kPhase3, 0, 0},
        {4, &kPhase4, 0, 0},     {5, &kPhase5, 1, 0}, {6, &kPhase6, 5, 2},
        {7, &kPhase7, 6, 4},     {8, &kPhase8, 2, 1}, {9, &kPhase9AfterFortress, 13, -1},
        {11, &kPhase11, 77, 77}, // keeps what it finds
    };
    // The order is NORMAL, EASY, then both again with the ally lost.
    const Scenario scenarios[] = {{1, false}, {2, false}, {1, true}, {2, true}};
    std::vector<WaveCase> out;
    for (const PhaseData& p : phases)
        for (const Scenario& s : scenarios)
            out.push_back({p.phase, s, p.wants, p.waitKills, p.threshold});
    // Phase 1 may fire before the difficulty is chosen: full hit points.
    out.push_back({1, {0, true}, &kPhase1, 0, 0});
    return out;
}

// googletest needs unique names of letters, digits and underscores, for example
// Phase9EasyAllyLost. The difficulty is used as an index, so it must be 0, 1 or 2.
std::string waveCaseName(const ::testing::TestParamInfo<WaveCase>& info) {
    const WaveCase& c = info.param;
    const char* const names[] = {"Unchosen", "Normal", "Easy"};
    return "Phase" + std::to_string(c.phase) + names[c.scenario.difficulty] +
           (c.scenario.allyLost ? "AllyLost" : "");
}

INSTANTIATE_TEST_SUITE_P(AllPhases, Waves, ::testing::ValuesIn(waveCases()), waveCaseName);

// The opening wave is the same for the three difficulties, because the player has not chosen yet
// when it appears.
TEST_F(StageTest, PhaseZeroOffersTheAllyAndTheDifficultyTargets) {
    for (int difficulty : {0, 1, 2}) {
        SCOPED_TRACE(difficulty);
        game->newGame();
        game->difficulty = difficulty;
        Spawned got = step();
        compare(kPhase0, got, {difficulty, false});
        EXPECT_EQ(game->stagePhase, 1);
        EXPECT_EQ(game->stageWaitKills, 0);
        EXPECT_EQ(game->stageKillThreshold, 0);
    }
}

// Checks the layout by geometry rather than by the map alone: the boss stands in the middle and
// the four repair turrets look at it.
TEST_F(StageTest, FortressHoldsFortyNineCellsAroundTheBoss) {
    for (int difficulty : {1, 2}) {
        SCOPED_TRACE(difficulty);
        game->newGame();
        openStage({difficulty, false});
        game->stagePhase = 9;
        game->player->position[1] = 24001.0f;
        Spawned got = step();
        // The 49 cells come first and seven ground objects of kind 13 follow them, so the index
        // loop below stops at 49.
        ASSERT_EQ(got.ground.size(), 49u + 7u);
        Enemy* boss = got.ground[24];
        EXPECT_EQ(boss->kind, difficulty == 1 ? 11 : 12);
        EXPECT_EQ(boss->position[0], -4050.0f);
        EXPECT_EQ(boss->position[1], 33150.0f);
        int turrets = 0;
        for (int i = 0; i < 49; ++i) {
            const Enemy* e = got.ground[i];
            if (e->kind != 15) continue;
            ++turrets;
            // Headings are in degrees, with 0 along +x and 90 along +y. The constant for pi is
            // rounded, one reason for the tolerance below.
            float a = e->heading * 3.141592f / 180.0f;
            float dx = boss->position[0] - e->position[0];
            float dy = boss->position[1] - e->position[1];
            float dist = std::sqrt(dx * dx + dy * dy);
            EXPECT_FLOAT_EQ(dist, 300.0f);
            // The dot product of the turret's direction and the unit vector to the boss. It is 1
            // only when the turret points straight at the boss, and would be 0 if it were turned
            // by 90 degrees.
            EXPECT_NEAR(std::cos(a) * dx / dist + std::sin(a) * dy / dist, 1.0f, 1e-5f);
        }
        EXPECT_EQ(turrets, 4);
    }
}

// Runs phases 8 and 9 one after the other, since the effect of the second on the music loop and
// the objectives shows only against what the first left behind.
TEST_F(StageTest, BossPhaseMovesTheMusicLoopAndClearsEarlierObjectives) {
    openStage({1, false});
    game->stagePhase = 8;
    game->player->position[1] = 22001.0f;
    step();
    int before = game->player->countObjectives();
    ASSERT_EQ(before, 2); // the two elite fighters
    const double loopEnd = game->music->loopEnd;
    // Phase 9 must turn this loop end into the new loop start, so both checks use the same 52.97.
    EXPECT_DOUBLE_EQ(loopEnd, 52.97);

    game->player->position[1] = 24001.0f;
    Spawned got = step();
    EXPECT_DOUBLE_EQ(game->music->loopStart, 52.97);
    EXPECT_DOUBLE_EQ(game->music->loopEnd, 0.0);
    int fortressObjectives = 0;
    for (const Enemy* e : got.ground)
        fortressObjectives += e->objective ? 1 : 0;
    EXPECT_EQ(fortressObjectives, 13);
    // The boss, four turrets and two each of D, C, K and T make 13. Had the two from phase 8 still
    // counted, this would be 15.
    EXPECT_EQ(game->player->countObjectives(), 13); // the earlier two no longer count
}

// Each trigger fires only beyond its distance, strictly.
TEST_F(StageTest, TriggersFireStrictlyBeyondTheirDistance) {
    // Indexed by phase. The loop starts at 1, so the first entry only fills the place of phase 0;
    // phase 1 has a distance of 0 as well.
    const int distances[] = {0, 0, 4000, 7000, 10000, 13000, 18000, 20000, 22000, 24000};
    for (int phase = 1; phase <= 9; ++phase) {
        SCOPED_TRACE(phase);
        game->newGame();
        openStage({1, false}); // two hostile targets: no quota
        game->stagePhase = phase;
        // With the wait switched off, objectives can't advance the phase, which leaves the
        // distance as the only trigger at work.
        game->stageWaitKills = 0;
        // Standing exactly on the line must not fire; one unit further must. Both are tried on the
        // same phase without a reset.
        game->player->position[1] = static_cast<float>(distances[phase]);
        runStage();
        EXPECT_EQ(game->stagePhase, phase);
        game->player->position[1] = static_cast<float>(distances[phase]) + 1.0f;
        runStage();
        EXPECT_EQ(game->stagePhase, phase + 1);
    }
}

// Phase 1 can be reached without moving: once at most one hostile machine is left, the distance no
// longer matters.
TEST_F(StageTest, OneHostileLeftMeetsTheQuotaWhereverThePlayerIs) {
    openStage({0, false});
    game->player->position[1] = -2500.0f;
    runStage();
    EXPECT_EQ(game->stagePhase, 1); // both targets stand

    // Destroying one of the two difficulty targets.
    Enemy* easyTarget = findKind(3);
    // Marking the machine as wrecked is enough. It stays in the list, so the count has to look at
    // the flag and not at the list's length.
    easyTarget->wrecked = 1;
    runStage();
    EXPECT_EQ(game->stagePhase, 2);
}

struct QuotaCase {
    const char* name;
    // A plain function pointer, which the lambdas below convert to because they capture nothing.
    void (*change)(Enemy* normalTarget, Enemy* easyTarget, Enemy* head);
    bool fires;
};

class Quota : public StageTest, public ::testing::WithParamInterface<QuotaCase> {};

// Starts with two hostile targets and changes one thing, so the phase moves on only if that change
// takes a machine out of the count. Phase 2 is used because phase 1 also watches the ally.
TEST_P(Quota, CountsOnlyLiveHostileMachines) {
    openStage({1, false});
    game->stagePhase = 2;
    game->player->position[1] = -2500.0f; // far from the trigger
    GetParam().change(findKind(2), findKind(3), game->enemies);
    runStage();
    EXPECT_EQ(game->stagePhase, GetParam().fires ? 3 : 2);
}

INSTANTIATE_TEST_SUITE_P(
    Hostiles, Quota,
    ::testing::Values(
        QuotaCase{"bothStand", [](Enemy*, Enemy*, Enemy*) {}, false},
        QuotaCase{"oneWrecked", [](Enemy*, Enemy* e, Enemy*) { e->wrecked = 1; }, true},
        QuotaCase{"oneNeutral", [](Enemy*, Enemy* e, Enemy*) { e->team = 2; }, true},
        QuotaCase{"oneOnOurSide", [](Enemy* n, Enemy*, Enemy*) { n->team = 0; }, true},
        QuotaCase{"oneInert", [](Enemy*, Enemy* e, Enemy*) { e->kind = 0; }, true},
        // The kind-0 head never counts, whatever its team.
        QuotaCase{"inertHeadIgnored",
                  [](Enemy*, Enemy* e, Enemy* head) {
                      // With one target wrecked, one hostile is left and the phase fires. If the
                      // head counted too, there would be two and it would wait.
                      e->wrecked = 1;
                      head->team = 1;
                  },
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows the second quota, objectives left against the threshold, through two waves and then with
// waiting turned off. Enough hostile machines remain that the first quota stays out of it.
TEST_F(StageTest, ObjectivesLeftMeetTheQuotaOnlyWhileWaitingForKills) {
    openStage({1, false});
    game->stagePhase = 5;
    game->player->position[1] = 13001.0f;
    step(); // waits for the elite fighter, the only objective
    ASSERT_EQ(game->stagePhase, 6);
    ASSERT_EQ(game->stageWaitKills, 1);
    // Back before the next distance, so that only the objective count can start phase 6.
    game->player->position[1] = 0.0f;
    runStage();
    EXPECT_EQ(game->stagePhase, 6);

    Enemy* elite = nullptr;
    // The ally is also kind 7, but on team 2, so the team has to be checked to find the right
    // machine.
    for (Enemy* e = game->enemies->nextEnemy; e; e = e->nextEnemy)
        if (e->kind == 7 && e->team == 1) elite = e;
    ASSERT_NE(elite, nullptr);
    ASSERT_TRUE(elite->objective);
    elite->objective = false; // destroyed
    runStage();
    EXPECT_EQ(game->stagePhase, 7);

    // Phase 6 waits until at most two of its objectives are left.
    ASSERT_EQ(game->stageWaitKills, 5);
    ASSERT_EQ(game->stageKillThreshold, 2);
    int left = game->player->countObjectives();
    ASSERT_EQ(left, 6);
    // Stops at three objectives, one above the threshold of 2, where the phase must still hold.
    // The second loop takes away one more and reaches it.
    for (Enemy* e = game->enemies->nextEnemy; e && left > 3; e = e->nextEnemy)
        if (e->objective) e->objective = false, --left;
    runStage();
    EXPECT_EQ(game->stagePhase, 7);
    for (Enemy* e = game->enemies->nextEnemy; e && left > 2; e = e->nextEnemy)
        if (e->objective) e->objective = false, --left;
    runStage();
    EXPECT_EQ(game->stagePhase, 8);

    // With the wait switched off, no objectives left is no reason to go on.
    game->stagePhase = 8;
    // Zero here means no waiting for kills, so clearing the objectives leaves none and still must
    // not fire.
    game->stageWaitKills = 0;
    game->enemies->clearObjectives();
    runStage();
    EXPECT_EQ(game->stagePhase, 8);
}

// An ally with full hit points changes from team 2 to the player's team 0 when phase 1 fires, and
// its weapons change with it.
TEST_F(StageTest, UndamagedAllyJoinsWhenPhaseOneFires) {
    openStage({1, false});
    Enemy* ally = findKind(7);
    ASSERT_EQ(ally->team, 2);
    game->player->position[1] = 1.0f;
    Spawned got = step();
    EXPECT_EQ(game->stagePhase, 2);
    EXPECT_FALSE(game->allyLost);
    EXPECT_EQ(ally->team, 0);
    for (const BulletHolder* h = ally->mainWeapon; h; h = h->next)
        EXPECT_EQ(h->team, 0);
    compare(kPhase1, got, {1, false}); // no turned fighters
}

// One lost hit point is enough to turn the ally, even while the phase is still waiting for the
// player.
TEST_F(StageTest, HitAllyTurnsHostileInPhaseOne) {
    openStage({1, false});
    Enemy* ally = findKind(7);
    runStage(); // player behind the line: phase 1 waits
    EXPECT_EQ(ally->team, 2);
    ally->hp -= 1;
    runStage();
    EXPECT_EQ(ally->team, 1);
    EXPECT_TRUE(game->allyLost);
    for (const BulletHolder* h = ally->subWeapon; h; h = h->next)
        EXPECT_EQ(h->team, 1);
    // Turning the ally doesn't advance the phase by itself. The wave comes in a later step and
    // sees allyLost already set.
    EXPECT_EQ(game->stagePhase, 1);

    game->player->position[1] = 1.0f;
    compare(kPhase1, step(), {1, true}); // the turned fighters come too
}

// An ally that is gone from the list must count as lost, just like one that was hit.
TEST_F(StageTest, AllyRemovedBeforePhaseOneIsLost) {
    openStage({1, false});
    // removeNext() takes out the machine right behind the head, so the ally has to be first in the
    // list for this to remove the right one.
    ASSERT_EQ(game->enemies->nextEnemy->kind, 7);
    game->enemies->removeNext();
    game->player->position[1] = 1.0f;
    Spawned got = step();
    EXPECT_TRUE(game->allyLost);
    compare(kPhase1, got, {1, true});
}

// The same damage that turns the ally in phase 1 has no effect on its team in phase 2.
TEST_F(StageTest, AllyIsOnlyWatchedInPhaseOne) {
    openStage({1, false});
    Enemy* ally = findKind(7);
    game->stagePhase = 2;
    ally->hp -= 1;
    runStage();
    EXPECT_EQ(ally->team, 2);
    EXPECT_FALSE(game->allyLost);
}

// The position is far beyond every distance, so a phase that stays put here isn't waiting for the
// player to move. Going past 12 must be harmless as well.
TEST_F(StageTest, PhaseTenWaitsAndTwelveIsTheEnd) {
    openStage({1, false});
    game->player->position[1] = 1.0e6f;
    for (int phase : {10, 12, 13}) {
        game->stagePhase = phase;
        Spawned got = step();
        EXPECT_EQ(game->stagePhase, phase);
        EXPECT_TRUE(got.ground.empty() && got.air.empty());
    }
}

// Plays through the change from phase 10 to 11, which comes from the boss being hit rather than
// from the stage script.
TEST_F(StageTest, FinalWaveFollowsTheFirstBossForm) {
    openStage({1, false});
    game->stagePhase = 9;
    game->player->position[1] = 24001.0f;
    step();
    ASSERT_EQ(game->stagePhase, 10);
    runStage();
    EXPECT_EQ(game->stagePhase, 10);

    Enemy* boss = findKind(11);
    ASSERT_NE(boss, nullptr);
    // Setting the hit points to zero and then calling takeHit() brings about the defeat, which
    // moves the phase to 11 and leaves a machine of kind 12 in the list.
    boss->hp = 0;
    boss->takeHit(nullptr);
    ASSERT_EQ(game->stagePhase, 11);
    Enemy* lastForm = findKind(12);
    ASSERT_NE(lastForm, nullptr);

    // The kind 12 boss already exists before this step, so it counts as old and doesn't disturb
    // the comparison with the table.
    Spawned got = step();
    EXPECT_EQ(game->stagePhase, 12);
    compare(kPhase11, got, {1, false});
    // Both values still come from phase 9, as the final wave doesn't touch them.
    EXPECT_EQ(game->stageWaitKills, 13);
    EXPECT_EQ(game->stageKillThreshold, -1);
}

} // namespace
