// A copy of the game held up in the fsync of its save (a slow disk, a
// network share) while another copy saves: its merge, out of date by then,
// must not replace what the other saved. This program's fsync stands in for
// the C library's: the first fsync of this process's score.dat temporary
// file first lets another process (a forked child) do what the case says,
// and only then flushes.
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/game.h"
#include "support/score_bytes.h"
#include "support/test_game.h"

namespace fs = std::filesystem;

namespace {

std::function<void()> meanwhile; // run once, in a child, from the next save's fsync

bool isOwnScoreTemporary(int fd) {
    std::error_code failed;
    const std::string name =
        fs::read_symlink("/proc/self/fd/" + std::to_string(fd), failed).filename().string();
    return !failed && name == "score.dat." + std::to_string(getpid()) + ".tmp";
}

// What another process that knows nothing of the lock does: a whole new
// file renamed into place.
void putInPlace(const std::string& path, const Bytes& bytes) {
    writeFile(path + ".other", bytes);
    std::rename((path + ".other").c_str(), path.c_str());
}

} // namespace

extern "C" int fsync(int fd) {
    if (meanwhile && isOwnScoreTemporary(fd)) {
        const std::function<void()> action = std::move(meanwhile);
        meanwhile = nullptr;
        const pid_t child = fork();
        if (child == 0) {
            action();
            _exit(0);
        }
        waitpid(child, nullptr, 0);
    }
    return static_cast<int>(syscall(SYS_fsync, fd));
}

TEST(ScoreHeldSave, ASaveHeldUpNeverPutsBackAnOutOfDateMerge) {
    const struct {
        const char* name;
        bool fileAtStart;
        // What happens while the held-up save sits in its fsync.
        std::function<void(Game& other, const std::string& path)> meanwhile;
        std::vector<int32_t> saved; // the held-up copy's run is worth 250 in slot 2
    } cases[] = {
        {"another copy saves after waiting out the lock",
         true,
         [](Game& other, const std::string&) { other.saveScores(); },
         {9810, 0, 250, 0}},
        {"the file is replaced without the lock",
         true,
         [](Game&, const std::string& path) {
             putInPlace(path, littleEndian({9810, 7, 0, 0}));
         },
         {9810, 7, 250, 0}},
        {"the file, missing at the merge, is made",
         false,
         [](Game&, const std::string& path) {
             putInPlace(path, littleEndian({0, 0, 0, 9810}));
         },
         {0, 0, 250, 9810}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestGame t;
        const std::string path = t.folder + "score.dat";
        if (c.fileAtStart)
            writeFile(path, littleEndian({100, 0, 0, 0}));
        else
            fs::remove(path);
        // The other copy started before and has a record of 9810 to save.
        Game other;
        other.loadScores();
        other.difficulty = 2;
        other.allyLost = false;
        other.score = 9810;
        theGame = t.game;
        t.game->loadScores();
        t.game->difficulty = 1;
        t.game->allyLost = false;
        t.game->score = 250;
        meanwhile = [&] { c.meanwhile(other, path); };
        t.game->saveScores();
        EXPECT_EQ(meanwhile, nullptr) << "the save made no fsync";
        EXPECT_EQ(readFile(path), littleEndian({c.saved[0], c.saved[1], c.saved[2], c.saved[3]}));
        EXPECT_EQ(t.game->bestScores[0], c.saved[0]);
        EXPECT_EQ(entries(t.folder), std::vector<std::string>{"score.dat"});
    }
}
