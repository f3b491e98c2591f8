// Where score.dat lives: beside the executable when its folder takes writes,
// else in the user's data folder. Root may write anywhere, so the shared
// install is played by an unprivileged user in a forked child.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/game.h"
#include "platform/files/data_path.h"
#include "support/score_bytes.h"
#include "support/test_game.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

// Sets or unsets environment variables for one test, then puts them back.
class ScopedEnv {
  public:
    void set(const char* name, const char* value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

std::string makeScratch(uid_t owner) {
    std::string pattern = "/tmp/kestro-location-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    chmod(pattern.c_str(), 0755);
    if (chown(pattern.c_str(), owner, owner) != 0) std::abort();
    return pattern + "/";
}

int mode(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

} // namespace

TEST(ScoreLocation, UserDataFolderFollowsTheBaseDirectoryRules) {
    const struct {
        const char* xdg; // nullptr = unset
        const char* home;
        const char* expected;
    } cases[] = {
        {"/data/xdg", "/home/p", "/data/xdg/kestro-blast/"},
        {"/data/xdg/", "/home/p", "/data/xdg/kestro-blast/"},
        {nullptr, "/home/p", "/home/p/.local/share/kestro-blast/"},
        {"", "/home/p/", "/home/p/.local/share/kestro-blast/"},
        {"relative/xdg", "/home/p", "/home/p/.local/share/kestro-blast/"},
        {nullptr, nullptr, ""},
        {nullptr, "relative-home", ""},
        {"relative/xdg", "", ""},
    };
    for (const auto& c : cases) {
        ScopedEnv env;
        env.set("XDG_DATA_HOME", c.xdg);
        env.set("HOME", c.home);
        EXPECT_EQ(userDataFolder(), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
    }
}

TEST(ScoreLocation, MakeFoldersCreatesOnlyTheMissingOnesAsPrivate) {
    const std::string base = makeScratch(0);
    chmod(base.c_str(), 0751);
    EXPECT_TRUE(makeFolders(base + "a/b/c/"));
    EXPECT_TRUE(fs::is_directory(base + "a/b/c"));
    EXPECT_EQ(mode(base + "a"), 0700);
    EXPECT_EQ(mode(base + "a/b/c"), 0700);
    EXPECT_EQ(mode(base), 0751); // an existing folder is left as it is
    EXPECT_TRUE(makeFolders(base + "a/b/c"));
    writeFile(base + "plain", {1});
    EXPECT_FALSE(makeFolders(base + "plain/sub/"));
    EXPECT_FALSE(makeFolders("relative/folder/"));
    fs::remove_all(base);
}

// A folder the user may write to (root's temporary folder here) and a folder
// that does not exist both keep score.dat where it always was.
TEST(ScoreLocation, WritableOrMissingGameFolderKeepsTheFileBesideTheExecutable) {
    ScopedEnv env;
    const std::string xdg = makeScratch(0);
    env.set("XDG_DATA_HOME", xdg.c_str());
    TestGame t;
    EXPECT_FALSE(folderRefusesWrites(t.folder));
    const ScoreLocation here = scoreLocation();
    EXPECT_EQ(here.path, t.folder + "score.dat");
    EXPECT_EQ(here.startingScores, "");
    EXPECT_EQ(here.userFolder, "");

    t.game->difficulty = 1;
    t.game->score = 900;
    t.game->saveScores();
    EXPECT_EQ(readFile(t.folder + "score.dat"), littleEndian({0, 0, 900, 0}));

    setDataFolder(t.folder + "missing/");
    EXPECT_FALSE(folderRefusesWrites(t.folder + "missing/"));
    EXPECT_EQ(scoreLocation().path, t.folder + "missing/score.dat");
    t.game->saveScores();
    EXPECT_TRUE(entries(xdg).empty()); // nothing went to the user's folder
    setDataFolder(t.folder);
    fs::remove_all(xdg);
}

// An installed game folder holds the install marker: even when this user may
// write there (root, or an install under the user's own prefix) the scores go
// to the user's data folder, the folder's own score.dat only gives the
// starting scores, and nothing in the game folder changes.
TEST(ScoreLocation, InstallMarkerSendsScoresToTheUserDataFolderEvenWhenWritable) {
    ScopedEnv env;
    const std::string user = makeScratch(0);
    env.set("XDG_DATA_HOME", (user + "xdg").c_str());
    TestGame t;
    writeFile(t.folder + kInstallMarker, {'i', '\n'});
    const Bytes starting = littleEndian({5, 6, 7, 8});
    writeFile(t.folder + "score.dat", starting);
    ASSERT_FALSE(folderRefusesWrites(t.folder));

    const ScoreLocation where = scoreLocation();
    EXPECT_EQ(where.path, user + "xdg/kestro-blast/score.dat");
    EXPECT_EQ(where.startingScores, t.folder + "score.dat");
    t.game->loadScores();
    EXPECT_EQ(t.game->bestScores[1], 6);
    t.game->difficulty = 1;
    t.game->allyLost = false;
    t.game->score = 900;
    t.game->saveScores();
    EXPECT_EQ(readFile(user + "xdg/kestro-blast/score.dat"), littleEndian({5, 6, 900, 8}));
    EXPECT_EQ(readFile(t.folder + "score.dat"), starting);
    EXPECT_EQ(entries(t.folder), (std::vector<std::string>{kInstallMarker, "score.dat"}));

    // A folder named like the marker is no marker: the copy stays portable.
    fs::remove(t.folder + kInstallMarker);
    fs::create_directory(t.folder + kInstallMarker);
    EXPECT_EQ(scoreLocation().path, t.folder + "score.dat");
    fs::remove_all(user);
}

// The game folder belongs to root and the player is "nobody": start-up reads
// the game folder's score.dat as starting scores, every save goes to the
// user's data folder, created on the way, and nothing is written beside the
// executable.
TEST(ScoreLocation, UnwritableGameFolderSendsScoresToTheUserDataFolder) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to play as another user";
    enum Xdg { Absolute, Unset, Relative };
    const struct {
        const char* name;
        Xdg xdg;
        const char* folder; // below the scratch folder, where score.dat must appear
    } cases[] = {
        {"XDG_DATA_HOME absolute", Absolute, "xdg/data/kestro-blast/"},
        {"XDG_DATA_HOME unset", Unset, "home/.local/share/kestro-blast/"},
        {"XDG_DATA_HOME relative", Relative, "home/.local/share/kestro-blast/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestGame t;
        chmod(t.folder.c_str(), 0755);
        const Bytes starting = littleEndian({11, 22, 33, 44});
        writeFile(t.folder + "score.dat", starting);
        const std::string user = makeScratch(kNobody);
        ScopedEnv env;
        const std::string xdg = (c.xdg == Absolute ? user : "") + "xdg/data";
        env.set("XDG_DATA_HOME", c.xdg == Unset ? nullptr : xdg.c_str());
        env.set("HOME", (user + "home").c_str());

        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(report[0]);
            if (setresgid(kNobody, kNobody, kNobody) != 0 ||
                setresuid(kNobody, kNobody, kNobody) != 0)
                _exit(3);
            int seen[9];
            seen[0] = folderRefusesWrites(t.folder) ? 1 : 0;
            t.game->loadScores();
            for (int k = 0; k < 4; ++k)
                seen[1 + k] = t.game->bestScores[k];
            t.game->difficulty = 2;
            t.game->allyLost = true;
            t.game->score = 500;
            t.game->saveScores();
            t.game->bestScores[1] = 0;
            t.game->loadScores(); // now from the user's file
            for (int k = 0; k < 4; ++k)
                seen[5 + k] = t.game->bestScores[k];
            _exit(write(report[1], seen, sizeof seen) == sizeof seen ? 0 : 4);
        }
        close(report[1]);
        int seen[9] = {};
        const ssize_t got = read(report[0], seen, sizeof seen);
        close(report[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        ASSERT_EQ(got, static_cast<ssize_t>(sizeof seen));

        EXPECT_EQ(seen[0], 1) << "the game folder should refuse the player's writes";
        EXPECT_EQ(std::vector<int>(seen + 1, seen + 5), (std::vector<int>{11, 22, 33, 44}));
        EXPECT_EQ(std::vector<int>(seen + 5, seen + 9), (std::vector<int>{11, 500, 33, 44}));
        EXPECT_EQ(readFile(user + c.folder + "score.dat"), littleEndian({11, 500, 33, 44}));
        EXPECT_EQ(entries(user + c.folder), std::vector<std::string>{"score.dat"});
        EXPECT_EQ(mode(user + c.folder), 0700);
        EXPECT_EQ(entries(t.folder), std::vector<std::string>{"score.dat"});
        EXPECT_EQ(readFile(t.folder + "score.dat"), starting);
        fs::remove_all(user);
    }
}

// A read-only score.dat in a folder that takes writes is left as it is, as a
// write into it would be: the save must not rename a new file over it.
TEST(ScoreLocation, ReadOnlyScoreFileIsNeverReplaced) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to play as another user";
    TestGame t;
    ASSERT_EQ(chown(t.folder.c_str(), kNobody, kNobody), 0);
    chmod(t.folder.c_str(), 0755);
    const Bytes frozen = littleEndian({7, 8, 9, 10});
    writeFile(t.folder + "score.dat", frozen);
    ASSERT_EQ(chmod((t.folder + "score.dat").c_str(), 0444), 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setresgid(kNobody, kNobody, kNobody) != 0 || setresuid(kNobody, kNobody, kNobody) != 0)
            _exit(3);
        t.game->loadScores();
        if (t.game->bestScores[0] != 7) _exit(5);
        t.game->difficulty = 2;
        t.game->allyLost = false;
        t.game->score = 900;
        t.game->saveScores();
        _exit(t.game->bestScores[0] == 900 ? 0 : 6); // still the run's best in memory
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(readFile(t.folder + "score.dat"), frozen);
    EXPECT_EQ(mode(t.folder + "score.dat"), 0444);
    EXPECT_EQ(entries(t.folder), std::vector<std::string>{"score.dat"});
}
