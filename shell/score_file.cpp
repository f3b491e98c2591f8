#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "core/game.h"
#include "platform/files/atomic_file.h"
#include "platform/files/data_path.h"
#include "platform/files/folder_lock.h"
#include "platform/files/save_notice.h"
#include "shell/replay_player.h"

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

// Reads the slots the file holds whole into `slots`; the others are set to 0.
// Returns false, all slots 0, when there is no regular file to read.
bool readScores(const std::string& path, int slots[kSlots]) {
    for (int k = 0; k < kSlots; ++k)
        slots[k] = 0;
    FILE* file = isRegularFile(path) ? std::fopen(path.c_str(), "rb") : nullptr;
    if (!file) return false;
    unsigned char bytes[kSlots * 4];
    const size_t got = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    // A slot cut short by the end of the file stays 0.
    for (int k = 0; k < kSlots && static_cast<size_t>(4 * (k + 1)) <= got; ++k)
        slots[k] = decode(bytes + 4 * k);
    return true;
}

} // namespace

void Game::loadScores() {
    const ScoreLocation where = scoreLocation();
    // A shared install's first start: the game folder's copy, if any.
    if (!readScores(where.path, bestScores)) readScores(where.startingScores, bestScores);
}

// The file is replaced atomically, so a crash or a full disk mid-write never
// loses the old scores. A save that fails says so once on standard error;
// the best scores still stand in memory for the rest of the run.
//
// Other copies of the game may share the file and have saved records since
// this one read it: the file is read again and each slot keeps the higher of
// the two, under the folder's lock, so copies saving at the same moment take
// turns. A copy held up inside its save for longer than the lock's patience
// (stopped, or in a slow fsync) loses the lock to the next copy; its merge,
// now out of date, is swapped into place and the file it displaced merged
// again, so the other copy's record comes back in the same save
// (mergeIntoFile).
void Game::saveScores() {
    if (replayWatch.watching) return; // a replay's run is no score
    static SaveNotice notice("the best scores");
    const int slot = scoreSlot(difficulty, allyLost);
    if (score > bestScores[slot]) bestScores[slot] = score;

    const ScoreLocation where = scoreLocation();
    const std::string& path = where.path;
    if (path.empty()) {
        notice.failed("", "no folder for them: neither XDG_DATA_HOME nor HOME is an absolute path");
        return;
    }
    FileError error;
    if (!where.userFolder.empty() && !makeFolders(where.userFolder, &error)) {
        notice.failed(path, error);
        return;
    }
    // A score.dat the player made read-only keeps its scores: writing into it
    // is refused, so a new file must not be renamed over it either.
    if (access(path.c_str(), F_OK) == 0 && access(path.c_str(), W_OK) != 0) {
        setFileError(&error, "writing", path, errno);
        notice.failed(path, error);
        return;
    }

    const FolderLock lock(path.substr(0, path.rfind('/') + 1));
    const auto merge = [this](std::optional<std::string_view> onDisk) {
        if (onDisk) {
            // Only whole slots count: a file cut short (a temporary file
            // whose save was killed before its write, say) must not raise a
            // negative best to 0.
            const auto* bytes = reinterpret_cast<const unsigned char*>(onDisk->data());
            for (int k = 0; k < kSlots && static_cast<size_t>(4 * (k + 1)) <= onDisk->size(); ++k)
                if (decode(bytes + 4 * k) > bestScores[k]) bestScores[k] = decode(bytes + 4 * k);
        }
        unsigned char bytes[kSlots * 4];
        for (int k = 0; k < kSlots; ++k)
            encode(bestScores[k], bytes + 4 * k);
        return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
    };
    // A temporary file older than the lock's patience is no running save's:
    // its copy would have lost the lock by then.
    if (mergeIntoFile(path, merge, FolderLock::kPatienceMs, &error))
        notice.saved();
    else
        notice.failed(path, error);
}
