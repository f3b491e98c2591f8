// Any bytes as score.dat: loadScores, then a save and a second load, which
// must give back the same four scores.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/game.h"
#include "fuzz_support.h"
#include "platform/files/data_path.h"
#include "platform/sound/wave_out.h"
#include "platform/window/headless_window_system.h"

namespace {

std::string scorePath;
Game* game = nullptr;

int32_t slotOf(const uint8_t* data, size_t size, size_t k) {
    if (size < 4 * (k + 1)) return 0; // a slot cut short stays 0
    const uint8_t* p = data + 4 * k;
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                   uint32_t(p[3]) << 24);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::keepReportChannel();
    static HeadlessWindowSystem window;
    setWindowSystem(&window);
    setWaveBackend(&silentWaveBackend());
    setDataFolder(fuzz::scratchFolder());
    scorePath = fuzz::scratchFolder() + "score.dat";
    // One game for the whole run: loadScores touches only bestScores and the
    // file. Without snd/ the sound loading reports its messages once, here.
    game = new Game();
    theGame = game;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeInput(scorePath, data, size);
    for (int& best : game->bestScores)
        best = 0; // as construction leaves them before the one load
    game->loadScores();
    for (size_t k = 0; k < 4; k++)
        FUZZ_CHECK(game->bestScores[k] == slotOf(data, size, k));

    // A run that beats nothing: the save writes the same four values back.
    game->score = INT_MIN;
    game->saveScores();
    uint8_t saved[17];
    FILE* f = std::fopen(scorePath.c_str(), "rb");
    FUZZ_CHECK(f != nullptr);
    const size_t got = std::fread(saved, 1, sizeof saved, f);
    std::fclose(f);
    FUZZ_CHECK(got == 16);
    for (size_t k = 0; k < 4; k++)
        FUZZ_CHECK(slotOf(saved, got, k) == slotOf(data, size, k));
    return 0;
}
