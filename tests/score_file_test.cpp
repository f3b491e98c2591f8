#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/game.h"
#include "platform/files/data_path.h"
#include "support/score_bytes.h"
#include "support/test_game.h"

namespace fs = std::filesystem;

namespace {

std::vector<int> bestOf(const Game& game) {
    return {game.bestScores[0], game.bestScores[1], game.bestScores[2], game.bestScores[3]};
}

} // namespace

TEST(ScoreFile, StartUpWithoutAFileCreatesSixteenZeroBytes) {
    TestGame t;
    EXPECT_EQ(bestOf(*t.game), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(readFile(t.folder + "score.dat"), Bytes(16, 0));
    EXPECT_EQ(entries(t.folder), std::vector<std::string>{"score.dat"});
}

// Start-up reads the file and writes it straight back as 16 bytes.
TEST(ScoreFile, FilesOfEveryLengthLoadAndAreRewrittenWhole) {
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
        writeFile(path, c.contents);
        t.game->loadScores();
        EXPECT_EQ(bestOf(*t.game), c.expected) << c.name;
        t.game->saveScores(); // score 0 replaces nothing positive
        EXPECT_EQ(readFile(path),
                  littleEndian({c.expected[0], c.expected[1], c.expected[2], c.expected[3]}))
            << c.name;
    }
}

TEST(ScoreFile, RunGoesToTheSlotOfItsDifficultyAndAllyState) {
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
        t.game->loadScores();
        EXPECT_EQ(bestOf(*t.game), expected) << c.difficulty << " " << c.allyLost;
    }
}

TEST(ScoreFile, OnlyAHigherScoreReplacesTheBest) {
    const struct {
        int stored, score, expected;
    } cases[] = {{500, 500, 500}, {500, 499, 500}, {500, 501, 501}, {-5, 0, 0}, {-5, -6, -5}};
    for (const auto& c : cases) {
        TestGame t;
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
    setDataFolder(t.folder + "plain/sub");
    writeFile(t.folder + "score.dat", littleEndian({9, 9, 9, 9})); // must not be read
    t.game->loadScores();
    EXPECT_EQ(bestOf(*t.game), (std::vector<int>{0, 0, 0, 0}));
    t.game->difficulty = 2;
    t.game->score = 70;
    t.game->saveScores();
    EXPECT_EQ(bestOf(*t.game), (std::vector<int>{70, 0, 0, 0}));
    EXPECT_EQ(entries(t.folder), (std::vector<std::string>{"plain", "score.dat"}));
    EXPECT_EQ(readFile(t.folder + "plain"), Bytes{1});
}

TEST(ScoreFile, FailedReplaceLeavesNoTemporaryFileBehind) {
    TestGame t;
    // score.dat as a folder: the new file is written but cannot be renamed over it.
    fs::remove(t.folder + "score.dat");
    fs::create_directory(t.folder + "score.dat");
    t.game->score = 10;
    t.game->saveScores();
    EXPECT_EQ(entries(t.folder), std::vector<std::string>{"score.dat"});
    EXPECT_TRUE(fs::is_directory(t.folder + "score.dat"));
}

// Opening a FIFO for reading would wait for a writer for ever (the alarm ends
// a hang).
TEST(ScoreFile, FifoNamedScoreDatReadsAsNoScores) {
    TestGame t;
    fs::remove(t.folder + "score.dat");
    ASSERT_EQ(mkfifo((t.folder + "score.dat").c_str(), 0644), 0);
    t.game->bestScores[0] = 5;
    alarm(10);
    t.game->loadScores();
    alarm(0);
    EXPECT_EQ(bestOf(*t.game), (std::vector<int>{0, 0, 0, 0}));
}

TEST(ScoreFile, RepeatedSavesReplaceTheFileAndLeaveOnlyIt) {
    TestGame t;
    t.game->difficulty = 2;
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
    const std::vector<Run> runs = {{2, false, 115850}, {1, false, 6900}, {2, false, 90000}};
    for (size_t copies : {2u, 3u}) {
        std::vector<size_t> order(copies);
        for (size_t i = 0; i < copies; ++i)
            order[i] = i;
        std::vector<int32_t> expected = {0, 0, 0, 0};
        for (size_t i = 0; i < copies; ++i) {
            const int slot = scoreSlot(runs[i].difficulty, runs[i].allyLost);
            expected[slot] = std::max(expected[slot], runs[i].score);
        }
        do {
            TestGame t; // the first copy
            writeFile(t.folder + "score.dat", littleEndian({10, 20, 30, 40}));
            t.game->loadScores();
            std::vector<std::unique_ptr<Game>> others;
            for (size_t i = 1; i < copies; ++i)
                others.push_back(std::make_unique<Game>()); // same folder, same file
            std::vector<Game*> games = {t.game};
            for (auto& g : others)
                games.push_back(g.get());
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
            std::vector<int32_t> want = expected;
            const std::vector<int32_t> start = {10, 20, 30, 40};
            for (int k = 0; k < 4; ++k)
                want[k] = std::max(want[k], start[k]);
            EXPECT_EQ(readFile(t.folder + "score.dat"),
                      littleEndian({want[0], want[1], want[2], want[3]}))
                << "saved in the order " << label;
            EXPECT_EQ(bestOf(*games[order.back()]), std::vector<int>(want.begin(), want.end()))
                << "saved in the order " << label;
            EXPECT_EQ(entries(t.folder), std::vector<std::string>{"score.dat"});
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

// What another copy (or anything else) left on the disk is merged slot by
// slot; a slot the file does not hold whole counts as 0, as at start-up.
TEST(ScoreFile, SaveMergesWhateverTheFileHoldsByThen) {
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
        EXPECT_EQ(bestOf(*t.game), std::vector<int>(c.saved.begin(), c.saved.end())) << c.name;
    }
}
