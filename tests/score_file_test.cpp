#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/data_path.h"
#include "shell/game.h"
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
