/*
 * Stores runs as replay files beside score.dat and reads them back. Each run handed in is written
 * as the last run, and it also takes the best file of its slot unless a readable kept replay
 * scores at least as much. The loader that opens a replay by path also does the reading for that
 * comparison.
 */
#include "shell/replay_files.h"

#include <vector>

#include "kestro_version.h"
#include "platform/files/atomic_file.h"
#include "platform/files/data_path.h"
#include "platform/files/folder_lock.h"
#include "platform/files/small_file.h"

namespace {

const char* const kFileNames[kKeptReplays] = {"best-easy.replay", "best-easy-ally-lost.replay",
                                              "best-normal.replay", "best-normal-ally-lost.replay",
                                              "last-run.replay"};
const char* const kTitles[kKeptReplays] = {"EASY", "EASY ALLY LOST", "NORMAL", "NORMAL ALLY LOST",
                                           "LAST RUN"};

// The folder that holds score.dat, created if it is the user's data folder.
std::string keptFolder(bool create) {
    const ScoreLocation where = scoreLocation();
    if (where.path.empty()) return std::string();
    if (create && !where.userFolder.empty() && !makeFolders(where.userFolder)) return std::string();
    // The + 1 keeps the slash, so names can be appended: data/score.dat gives data/.
    return where.path.substr(0, where.path.rfind('/') + 1);
}

} // namespace

const char* keptReplayFileName(int which) {
    return kFileNames[which];
}

const char* keptReplayTitle(int which) {
    return kTitles[which];
}

std::string keptReplayPath(int which) {
    // Asking for a path must not create folders, hence false.
    const std::string folder = keptFolder(false);
    return folder.empty() ? folder : folder + kFileNames[which];
}

void keepRunReplay(const ReplayHeader& header, const std::string& file) {
    const std::string folder = keptFolder(true);
    if (folder.empty()) return;
    // Copies of the game sharing the folder compare and replace in turn.
    const FolderLock lock(folder);
    replaceFileAtomically(folder + kFileNames[kLastRunReplay], file);
    // Slots below kLastRunReplay are the best files; a run with another slot is kept as the last
    // run only.
    if (header.slot < 0 || header.slot >= kLastRunReplay) return;
    const std::string best = folder + kFileNames[header.slot];
    std::vector<unsigned char> buffer(kReplayFileLimit);
    std::size_t size = 0;
    ReplayHeader kept;
    std::string fault;
    // On equal scores the older replay stays: 500 against a kept 500 returns here. A kept file
    // that is missing or unreadable fails the load, so the new run takes its place.
    if (loadReplayFile(best, buffer.data(), size, kept, fault) && kept.score >= header.score)
        return;
    replaceFileAtomically(best, file);
}

bool loadReplayFile(const std::string& path, unsigned char* buffer, std::size_t& size,
                    ReplayHeader& header, std::string& message) {
    const SmallFileRead read = readSmallFile(path, buffer, kReplayFileLimit, size);
    std::string fault = describeSmallFileRead(read);
    // readReplay() runs only after a successful read; otherwise `fault` still describes the failed
    // read. On success `message` is left as it was.
    if (read == SmallFileRead::Read && readReplay(buffer, size, KESTRO_VERSION, header, fault))
        return true;
    message = "replay " + path + ": " + fault;
    return false;
}
