#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/game.h"
#include "platform/files/atomic_file.h"
#include "platform/files/data_path.h"
#include "support/save_fixtures.h"
#include "support/score_bytes.h"
#include "support/test_game.h"

namespace fs = std::filesystem;

namespace {

// Copies the four slots into a vector so that one comparison covers them all and a failure prints
// them all.
std::vector<int> bestOf(const Game& game) {
    return {game.bestScores[0], game.bestScores[1], game.bestScores[2], game.bestScores[3]};
}

} // namespace

// No save is called here: start-up alone creates the file.
TEST(ScoreFile, StartUpWithoutAFileCreatesSixteenZeroBytes) {
    TestGame t;
    EXPECT_EQ(bestOf(*t.game), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(readFile(t.folder + "score.dat"), Bytes(16, 0));
    EXPECT_EQ(entries(t.folder), std::vector<std::string>{"score.dat"});
}

// Start-up reads the file and writes it straight back as 16 bytes.
TEST(ScoreFile, FilesOfEveryLengthLoadAndAreRewrittenWhole) {
    // A slot needs all four of its bytes. In the 10-byte case 0x10 and 0x20 give 16 and 32, while
    // the two 0xFF bytes of slot 2 are dropped and read as 0, not 65535. Negative values load
    // unchanged.
    const struct {
        const char* name;
        Bytes contents;
        std::vector<int> expected;
    } cases[] = {
        {"empty", {}, {0, 0, 0, 0}},
        {"8 bytes", littleEndian({1200, 7}), {1200, 7, 0, 0}},
        {"16 bytes", littleEndian({1, 300000, -5, 0x7FFFFFFF}), {1, 300000, -5, 0x7FFFFFFF}},
        {"10 bytes: slot 2 cut short", {0x10, 0, 0, 0, 0x20, 0, 0, 0, 0xFF, 0xFF}, {16, 32, 0, 0}},
        {"longer than 16 bytes", littleEndian({4, 3, 2, 1, 99}), {4, 3, 2, 1}},
    };
    for (const auto& c : cases) {
        TestGame t;
        const std::string path = t.folder + "score.dat";
        // Start-up has already written a file of zeros, so the contents are replaced and then
        // loaded explicitly.
        writeFile(path, c.contents);
        t.game->loadScores();
        EXPECT_EQ(bestOf(*t.game), c.expected) << c.name;
        t.game->saveScores(); // score 0 replaces nothing positive
        // Short files come back filled up with zeros, and the fifth number of the long one is
        // gone.
        EXPECT_EQ(readFile(path),
                  littleEndian({c.expected[0], c.expected[1], c.expected[2], c.expected[3]}))
            << c.name;
    }
}

TEST(ScoreFile, RunGoesToTheSlotOfItsDifficultyAndAllyState) {
    // Difficulty 2 uses slots 0 and 1, while 1 and 0 share slots 2 and 3. Losing the ally moves
    // the score one slot up.
    const struct {
        int difficulty;
        bool allyLost;
        int slot;
    } cases[] = {{2, false, 0}, {2, true, 1},  {1, false, 2},
                 {1, true, 3},  {0, false, 2}, {0, true, 3}};
    for (const auto& c : cases) {
        TestGame t;
        t.game->difficulty = c.difficulty;
        t.game->allyLost = c.allyLost;
        t.game->score = 450;
        t.game->saveScores();
        std::vector<int> expected(4, 0);
        expected[c.slot] = 450;
        EXPECT_EQ(bestOf(*t.game), expected) << c.difficulty << " " << c.allyLost;
        // Loading again shows that the file, not just memory, holds the score in that slot.
        t.game->loadScores();
        EXPECT_EQ(bestOf(*t.game), expected) << c.difficulty << " " << c.allyLost;
    }
}

TEST(ScoreFile, OnlyAHigherScoreReplacesTheBest) {
    // Stored negatives are compared as they are, not raised to zero first: 0 replaces -5, but -6
    // does not.
    const struct {
        int stored, score, expected;
    } cases[] = {{500, 500, 500}, {500, 499, 500}, {500, 501, 501}, {-5, 0, 0}, {-5, -6, -5}};
    for (const auto& c : cases) {
        TestGame t;
        // The stored value goes into slot 2 because difficulty 1 with the ally kept, set below,
        // selects that slot.
        writeFile(t.folder + "score.dat", littleEndian({0, 0, c.stored, 0}));
        t.game->loadScores();
        t.game->difficulty = 1;
        t.game->allyLost = false;
        t.game->score = c.score;
        t.game->saveScores();
        EXPECT_EQ(t.game->bestScores[2], c.expected) << c.stored << " vs " << c.score;
        EXPECT_EQ(readFile(t.folder + "score.dat"), littleEndian({0, 0, c.expected, 0}));
    }
}

TEST(ScoreFile, UnwritableLocationKeepsScoresInMemoryOnly) {
    TestGame t;
    // A data folder below a regular file can be neither read nor written, even as root.
    writeFile(t.folder + "plain", {1});
    // A path through a regular file fails for every user, whereas permission bits would not stop
    // root.
    setDataFolder(t.folder + "plain/sub");
    // These nines lie in the folder used before the switch, so any 9 in memory would mean the old
    // path was read.
    writeFile(t.folder + "score.dat", littleEndian({9, 9, 9, 9})); // must not be read
    t.game->loadScores();
    EXPECT_EQ(bestOf(*t.game), (std::vector<int>{0, 0, 0, 0}));
    t.game->difficulty = 2;
    t.game->score = 70;
    t.game->saveScores();
    // The failed write does not take back the new best in memory.
    EXPECT_EQ(bestOf(*t.game), (std::vector<int>{70, 0, 0, 0}));
    EXPECT_EQ(entries(t.folder), (std::vector<std::string>{"plain", "score.dat"}));
    EXPECT_EQ(readFile(t.folder + "plain"), Bytes{1});
}

// A save that fails says so on standard error, naming the file and the
// reason, once however often it fails the same way; the record stays in
// memory. Once a save has worked, the next failure is told again.
TEST(ScoreFile, FailedSaveSaysOnceWhereAndWhy) {
    const std::string pid = std::to_string(getpid());
    struct Case {
        const char* name;
        const char* mount; // tmpfs options; nullptr: the test's own folder
        // Breaks the place (returns the folder score.dat is in), then mends it.
        std::function<std::string(const std::string& folder)> breakIt;
        std::function<void(const std::string& folder)> mend;
        const char* doing; // on the temporary file
        const char* reason;
    };
    SmallFileSystem* small = nullptr;
    const Case cases[] = {
        {"data folder below a regular file", nullptr,
         [](const std::string& f) {
             fs::remove_all(f + "plain");
             writeFile(f + "plain", {1});
             return f + "plain/sub/";
         },
         [](const std::string& f) {
             fs::remove(f + "plain");
             fs::create_directories(f + "plain/sub");
         },
         "creating", "Not a directory"},
        {"full file system", "size=8k",
         [&small](const std::string& f) {
             small->fillPages();
             return f;
         },
         [&small](const std::string&) { small->emptyFill(); }, "writing",
         "No space left on device"},
        {"no free inodes", "nr_inodes=4",
         [&small](const std::string& f) {
             small->fillInodes();
             return f;
         },
         [&small](const std::string&) { small->emptyFill(); }, "creating",
         "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGame t;
        std::unique_ptr<SmallFileSystem> mounted;
        std::string base = t.folder;
        if (c.mount) {
            mounted = std::make_unique<SmallFileSystem>(c.mount);
            if (!mounted->mounted) GTEST_SKIP() << "needs root to mount a small file system";
            small = mounted.get();
            base = mounted->folder;
        }
        const std::string folder = c.breakIt(base);
        setDataFolder(folder);
        const std::string path = folder + "score.dat";
        const std::string told = "kestro-blast: cannot save the best scores to " + path + ": " +
                                 c.doing + " " + path + "." + pid + ".tmp: " + c.reason + "\n";
        t.game->difficulty = 2;
        const std::string twice = standardErrorOf([&] {
            for (int score : {300, 400}) {
                t.game->score = score;
                t.game->saveScores();
            }
        });
        EXPECT_EQ(twice, told);
        EXPECT_EQ(t.game->bestScores[0], 400);
        EXPECT_FALSE(fs::exists(path + "." + pid + ".tmp"));

        c.mend(base);
        EXPECT_EQ(standardErrorOf([&] { t.game->saveScores(); }), "");
        EXPECT_EQ(readFile(path), littleEndian({400, 0, 0, 0}));
        fs::remove(path);
        c.breakIt(base);
        EXPECT_EQ(standardErrorOf([&] { t.game->saveScores(); }), told);
        setDataFolder(t.folder);
    }
}

// A save killed half-way leaves its temporary file. The next save merges the
// ones whose process is gone, or that are older than the lock's patience (a
// live process may have that id by now), and removes them; a fresh one of a
// live process is its save in progress, and anything not named like ours is
// none of the game's business.
TEST(ScoreFile, NextSaveMergesAndRemovesStaleTemporaryFiles) {
    TestGame t;
    const auto gonePid = [] {
        const pid_t child = fork();
        if (child == 0) _exit(0);
        waitpid(child, nullptr, 0);
        return std::to_string(child);
    };
    const std::string dead = gonePid(), dead2 = gonePid();
    const pid_t sleeper = fork();
    ASSERT_GE(sleeper, 0);
    if (sleeper == 0) {
        pause();
        _exit(0);
    }
    const std::string live = std::to_string(sleeper), old = std::to_string(getppid());
    const std::string own = std::to_string(getpid());
    const std::string f = t.folder;
    // Slot 3 holds -9, which only the live process's file would raise.
    writeFile(f + "score.dat", littleEndian({100, 0, 0, -9}));
    t.game->loadScores();
    const struct {
        std::string name;
        Bytes bytes;
        bool stale;
    } files[] = {
        {"score.dat." + dead + ".tmp", littleEndian({0, 500}), true},
        {"score.dat." + dead + ".newer.tmp", littleEndian({0, 0, 700}), true},
        {"score.dat." + dead2 + ".tmp", {}, true}, // killed before its write: -9 stays
        {"score.dat." + own + ".tmp", littleEndian({50}), true},     // an earlier process's id
        {"score.dat." + old + ".tmp", littleEndian({0, 600}), true}, // aged below
        {"score.dat." + live + ".tmp", littleEndian({0, 0, 0, 900}), false},
        {"score.dat." + dead + "x.tmp", littleEndian({999}), false},
        {"score.dat..tmp", littleEndian({999}), false},
        {"score.dat." + dead + ".tmp.bak", littleEndian({999}), false},
        {"other.dat." + dead + ".tmp", littleEndian({999}), false},
    };
    for (const auto& file : files)
        writeFile(f + file.name, file.bytes);
    fs::last_write_time(f + "score.dat." + old + ".tmp",
                        fs::last_write_time(f + "score.dat") - std::chrono::seconds(10));
    fs::create_directory(f + "score.dat." + dead2 + ".newer.tmp"); // not a regular file

    t.game->saveScores();
    kill(sleeper, SIGKILL);
    waitpid(sleeper, nullptr, 0);

    EXPECT_EQ(readFile(f + "score.dat"), littleEndian({100, 600, 700, -9}));
    std::vector<std::string> kept = {"score.dat", "score.dat." + dead2 + ".newer.tmp"};
    for (const auto& file : files)
        if (!file.stale) kept.push_back(file.name);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(entries(f), kept);

    // The settings' save removes its stale temporary files the same way.
    writeFile(f + "settings.ini." + dead + ".tmp", {'x'});
    ASSERT_TRUE(replaceFileAtomically(f + "settings.ini", "fullscreen = no\n"));
    EXPECT_FALSE(fs::exists(f + "settings.ini." + dead + ".tmp"));
}

TEST(ScoreFile, FailedReplaceLeavesNoTemporaryFileBehind) {
    TestGame t;
    // score.dat as a folder: the new file is written but cannot be renamed over it.
    fs::remove(t.folder + "score.dat");
    // A plain file cannot be renamed over a directory, so the save fails at its last step, when
    // the temporary file already exists.
    fs::create_directory(t.folder + "score.dat");
    t.game->score = 10;
    t.game->saveScores();
    // The folder listing would show the temporary file if the failed save had not removed it.
    EXPECT_EQ(entries(t.folder), std::vector<std::string>{"score.dat"});
    EXPECT_TRUE(fs::is_directory(t.folder + "score.dat"));
}

// Opening a FIFO for reading would wait for a writer for ever (the alarm ends
// a hang).
TEST(ScoreFile, FifoNamedScoreDatReadsAsNoScores) {
    TestGame t;
    fs::remove(t.folder + "score.dat");
    ASSERT_EQ(mkfifo((t.folder + "score.dat").c_str(), 0644), 0);
    // A value other than zero shows that the load resets the scores instead of leaving them alone.
    t.game->bestScores[0] = 5;
    alarm(10);
    t.game->loadScores();
    alarm(0);
    EXPECT_EQ(bestOf(*t.game), (std::vector<int>{0, 0, 0, 0}));
}

TEST(ScoreFile, RepeatedSavesReplaceTheFileAndLeaveOnlyIt) {
    TestGame t;
    t.game->difficulty = 2;
    // The lower 20 comes last and must not undo the 30 saved before it.
    for (int score : {10, 30, 20}) {
        t.game->score = score;
        t.game->saveScores();
        EXPECT_EQ(entries(t.folder), std::vector<std::string>{"score.dat"});
    }
    EXPECT_EQ(readFile(t.folder + "score.dat"), littleEndian({30, 0, 0, 0}));
}

// Copies of the game sharing one score.dat: every copy reads the file at its
// start, then each finishes a run and saves, in every order. The file ends
// with the best of every slot, and the copy that saved last shows them all.
TEST(ScoreFile, CopiesSharingTheFileKeepEveryRecordWhateverOrderTheySaveIn) {
    struct Run {
        int difficulty;
        bool allyLost;
        int score;
    };
    // The first and third runs compete for slot 0, and the second has slot 2 to itself. Three
    // copies therefore cover both a clash and an independent record.
    const std::vector<Run> runs = {{2, false, 115850}, {1, false, 6900}, {2, false, 90000}};
    for (size_t copies : {2u, 3u}) {
        // next_permutation visits every order only when it starts from the sorted one, so the
        // indexes begin ascending: two orders for two copies, six for three.
        std::vector<size_t> order(copies);
        for (size_t i = 0; i < copies; ++i)
            order[i] = i;
        std::vector<int32_t> expected = {0, 0, 0, 0};
        for (size_t i = 0; i < copies; ++i) {
            const int slot = scoreSlot(runs[i].difficulty, runs[i].allyLost);
            expected[slot] = std::max(expected[slot], runs[i].score);
        }
        do {
            // Every order gets a fresh folder and fresh games, so no record carries over from the
            // order before.
            TestGame t; // the first copy
            writeFile(t.folder + "score.dat", littleEndian({10, 20, 30, 40}));
            t.game->loadScores();
            // This vector owns the extra games; the list of plain pointers below only borrows
            // them, together with the one that belongs to the test game.
            std::vector<std::unique_ptr<Game>> others;
            for (size_t i = 1; i < copies; ++i)
                others.push_back(std::make_unique<Game>()); // same folder, same file
            std::vector<Game*> games = {t.game};
            for (auto& g : others)
                games.push_back(g.get());
            // All runs are set before the first save, so each later saver still holds scores older
            // than the file.
            for (size_t i = 0; i < copies; ++i) {
                games[i]->difficulty = runs[i].difficulty;
                games[i]->allyLost = runs[i].allyLost;
                games[i]->score = runs[i].score;
            }
            std::string label;
            for (size_t i : order) {
                label += static_cast<char>('A' + i);
                games[i]->saveScores();
            }
            // The starting scores count too. With three copies slot 0 becomes 115850 and slot 2
            // becomes 6900, while slots 1 and 3 keep 20 and 40.
            std::vector<int32_t> want = expected;
            const std::vector<int32_t> start = {10, 20, 30, 40};
            for (int k = 0; k < 4; ++k)
                want[k] = std::max(want[k], start[k]);
            EXPECT_EQ(readFile(t.folder + "score.dat"),
                      littleEndian({want[0], want[1], want[2], want[3]}))
                << "saved in the order " << label;
            // Only the last saver is checked, since a copy that saved earlier has not seen the
            // records written after it.
            EXPECT_EQ(bestOf(*games[order.back()]), std::vector<int>(want.begin(), want.end()))
                << "saved in the order " << label;
            EXPECT_EQ(entries(t.folder), std::vector<std::string>{"score.dat"});
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

// What another copy (or anything else) left on the disk is merged slot by
// slot; a slot the file does not hold whole counts as 0, as at start-up.
TEST(ScoreFile, SaveMergesWhateverTheFileHoldsByThen) {
    // Memory holds 100, 200, 300, 400 in each case. On the disk 0xF4 0x01 is 500 and 0x32 is 50,
    // so slot 0 takes the file's value and slot 1 keeps 200; the cut slot 2 counts as 0 and keeps
    // 300.
    const struct {
        const char* name;
        std::optional<Bytes> onDisk; // nothing: the file was removed
        std::vector<int32_t> saved;
    } cases[] = {
        {"higher and lower slots", littleEndian({500, 50, 300, 7000}), {500, 200, 300, 7000}},
        {"10 bytes: slot 2 cut short",
         Bytes{0xF4, 0x01, 0, 0, 0x32, 0, 0, 0, 0xFF, 0xFF},
         {500, 200, 300, 400}},
        {"empty", Bytes{}, {100, 200, 300, 400}},
        {"removed", std::nullopt, {100, 200, 300, 400}},
    };
    for (const auto& c : cases) {
        TestGame t;
        const std::string path = t.folder + "score.dat";
        writeFile(path, littleEndian({100, 200, 300, 400}));
        // This load puts the scores in memory before the file changes behind the game's back.
        t.game->loadScores();
        if (c.onDisk)
            writeFile(path, *c.onDisk);
        else
            fs::remove(path);
        t.game->difficulty = 1;
        t.game->score = 250; // below slot 2's best: the merge alone decides
        t.game->saveScores();
        EXPECT_EQ(readFile(path), littleEndian({c.saved[0], c.saved[1], c.saved[2], c.saved[3]}))
            << c.name;
        // The merged values also reach memory, so a record another copy wrote shows up here
        // without a new load.
        EXPECT_EQ(bestOf(*t.game), std::vector<int>(c.saved.begin(), c.saved.end())) << c.name;
    }
}
