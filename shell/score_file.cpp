#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/atomic_file.h"
#include "platform/data_path.h"
#include "shell/game.h"

// score.dat: the four best scores as little-endian 32-bit signed integers,
// 16 bytes, no header.

namespace {

constexpr int kSlots = 4;

void encode(int value, unsigned char out[4]) {
    const auto bits = static_cast<uint32_t>(value);
    for (int b = 0; b < 4; ++b)
        out[b] = static_cast<unsigned char>(bits >> (8 * b));
}

int decode(const unsigned char in[4]) {
    uint32_t bits = 0;
    for (int b = 0; b < 4; ++b)
        bits |= static_cast<uint32_t>(in[b]) << (8 * b);
    return static_cast<int>(bits);
}

} // namespace

void Game::loadScores() {
    for (int& best : bestScores)
        best = 0;
    const ScoreLocation where = scoreLocation();
    FILE* file = isRegularFile(where.path) ? std::fopen(where.path.c_str(), "rb") : nullptr;
    // A shared install's first start: the game folder's copy, if any.
    if (!file && isRegularFile(where.startingScores))
        file = std::fopen(where.startingScores.c_str(), "rb");
    if (!file) return;
    unsigned char bytes[kSlots * 4];
    const size_t got = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    // A slot cut short by the end of the file stays 0.
    for (int k = 0; k < kSlots && static_cast<size_t>(4 * (k + 1)) <= got; ++k)
        bestScores[k] = decode(bytes + 4 * k);
}

// The file is replaced atomically, so a crash or a full disk mid-write never
// loses the old scores. Failures stay silent: the best scores still stand in
// memory for the rest of the run.
void Game::saveScores() {
    const int slot = scoreSlot(difficulty, allyLost);
    if (score > bestScores[slot]) bestScores[slot] = score;

    const ScoreLocation where = scoreLocation();
    const std::string& path = where.path;
    if (path.empty()) return;
    if (!where.userFolder.empty() && !makeFolders(where.userFolder)) return;
    // A score.dat the player made read-only keeps its scores: writing into it
    // is refused, so a new file must not be renamed over it either.
    if (access(path.c_str(), F_OK) == 0 && access(path.c_str(), W_OK) != 0) return;
    unsigned char bytes[kSlots * 4];
    for (int k = 0; k < kSlots; ++k)
        encode(bestScores[k], bytes + 4 * k);
    replaceFileAtomically(path,
                          std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}
