// settings.ini: reading tables of files, writing back without losing the
// player's lines, and the file's location and save.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "support/save_fixtures.h"
#include "support/score_bytes.h"

namespace {

// Checks that settings text survives being read, merged and saved. parseSettings turns text into
// values, an understood flag and messages, and settingsText merges values into an existing text,
// so several tests feed one's output to the other. loadSettings and saveSettings are tried on real
// files in a scratch folder that the fixture makes and removes for each test. The understood flag
// ties reading to saving: a file that did not read as understood must make the save return false
// and stay as it was.
struct ReadCase {
    const char* name;
    const char* text;
    bool fullscreen;
    int width, height;
    bool understood;
    std::vector<std::string> messages;
};

// A row that leaves out or misspells a key expects that key's default: windowed, 640x480. A bad
// line costs only itself: after "fulscreen = yes" the next line's 800x600 still counts, while
// understood turns false for the whole text. Under an unknown section a valid key is skipped too,
// with one message for the header and none for the key.
TEST(Settings, ReadsTablesOfFiles) {
    const ReadCase cases[] = {
        {"empty", "", false, 640, 480, true, {}},
        {"every key", "fullscreen = yes\nwindow = 1280x960\n", true, 1280, 960, true, {}},
        {"comments, blanks, CRLF, spacing",
         "# mine\r\n\r\n; old style\r\n  fullscreen=TRUE  \r\nwindow\t=\t800x600\r\n",
         true,
         800,
         600,
         true,
         {}},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "fullscreen = yes\r\nwindow = 800x600\r\n",
         true,
         800,
         600,
         true,
         {}},
        {"last of two wins", "window = 800x600\nwindow = 1024x768\n", false, 1024, 768, true, {}},
        {"no newline at the end", "fullscreen = on", true, 640, 480, true, {}},
        {"unknown key keeps the rest",
         "fulscreen = yes\nwindow = 800x600\n",
         false,
         800,
         600,
         false,
         {"f.ini:1: unknown key \"fulscreen\"; ignored"}},
        {"bad values keep their defaults",
         "fullscreen = maybe\nwindow = 100x100\n",
         false,
         640,
         480,
         false,
         {"f.ini:1: bad value \"maybe\" for fullscreen (expected yes or no); the default is used",
          "f.ini:2: bad value \"100x100\" for window (expected WIDTHxHEIGHT, e.g. 1280x960); the "
          "default is used"}},
        {"window limits", "window = 7680x4320\n", false, 7680, 4320, true, {}},
        {"one past the limit",
         "window = 7681x4320\n",
         false,
         640,
         480,
         false,
         {"f.ini:1: bad value \"7681x4320\" for window (expected WIDTHxHEIGHT, e.g. 1280x960); the "
          "default is used"}},
        {"digits overflow",
         "window = 99999999999999x480\n",
         false,
         640,
         480,
         false,
         {"f.ini:1: bad value \"99999999999999x480\" for window (expected WIDTHxHEIGHT, e.g. "
          "1280x960); the "
          "default is used"}},
        {"not a key line",
         "fullscreen yes\n",
         false,
         640,
         480,
         false,
         {"f.ini:1: not a `key = value` line: \"fullscreen yes\"; ignored"}},
        {"unknown section",
         "[sound]\nfullscreen = yes\n",
         false,
         640,
         480,
         false,
         {"f.ini:1: unknown section \"sound\"; its keys are ignored"}},
        {"broken header",
         "[display\n",
         false,
         640,
         480,
         false,
         {"f.ini:1: not a `key = value` line: \"[display\"; ignored"}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The text comes in directly and "f.ini" opens no file; it is the label that starts each
        // message, followed by a line number counted from 1.
        const SettingsRead read = parseSettings(c.text, "f.ini");
        EXPECT_EQ(read.values.fullscreen, c.fullscreen);
        EXPECT_EQ(read.values.windowWidth, c.width);
        EXPECT_EQ(read.values.windowHeight, c.height);
        EXPECT_EQ(read.understood, c.understood);
        // Compared whole and in order, so a change to the wording, the line number or the order of
        // the messages has to be made in the table as well.
        EXPECT_EQ(read.messages, c.messages);
    }
}

// Accepted values run from 0 to 100, both ends included, and leading zeros do not matter: "007"
// reads as 7. A sign, a percent sign, an empty value or a number past 100 is not clamped:
// "music_volume = 101" gives the default, which is 100 for either volume, and marks the text as
// not understood.
TEST(Settings, VolumesAreWholePercentages) {
    struct Case {
        const char* text;
        int music, effects;
        bool understood;
    };
    const Case cases[] = {
        {"", 100, 100, true},
        {"music_volume = 0\neffects_volume = 100\n", 0, 100, true},
        {"music_volume = 55\neffects_volume = 007\n", 55, 7, true},
        {"music_volume = 101\n", 100, 100, false},
        {"effects_volume = -1\n", 100, 100, false},
        {"music_volume = 50%\n", 100, 100, false},
        {"music_volume = 1000\n", 100, 100, false},
        {"effects_volume =\n", 100, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SettingsRead read = parseSettings(c.text, "f.ini");
        EXPECT_EQ(read.values.musicVolume, c.music);
        EXPECT_EQ(read.values.effectsVolume, c.effects);
        EXPECT_EQ(read.understood, c.understood);
        // Ties the two reports together: a text that is not understood must say why, and an
        // understood one must stay silent.
        EXPECT_EQ(read.messages.empty(), c.understood);
    }
    // The round trip uses values away from the default of 100. The 0 matters most: a writer or
    // reader that took zero for "not set" would bring back 100.
    Settings s;
    s.musicVolume = 30;
    s.effectsVolume = 0;
    const SettingsRead back = parseSettings(settingsText("", s), "f.ini");
    EXPECT_TRUE(back.understood);
    EXPECT_EQ(back.values.musicVolume, 30);
    EXPECT_EQ(back.values.effectsVolume, 0);
}

// Limits how much a badly damaged file can report: of 40 bad lines the first five get a message
// each and a sixth message counts the other 40 - 5 = 35.
TEST(Settings, ManyBadLinesGiveAFewMessagesAndACount) {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "nonsense\n";
    const SettingsRead read = parseSettings(text, "f.ini");
    // Fatal on purpose, since back() on an empty list below would be undefined.
    ASSERT_EQ(read.messages.size(), 6u);
    EXPECT_EQ(read.messages.back(), "f.ini: 35 more lines not understood");
    EXPECT_FALSE(read.understood);
}

TEST(Settings, WritingKeepsThePlayersLinesAndAddsWhatIsMissing) {
    Settings s;
    s.fullscreen = true;
    s.windowWidth = 1024;
    s.windowHeight = 768;
    const std::string text = settingsText("# my settings\n\nfullscreen = no   \n", s);
    // rfind with position 0 can match only at the start, so this is a "starts with" test. The
    // comment and the blank line must come through unchanged, while the rewritten line loses the
    // spaces that followed its old value.
    EXPECT_EQ(text.rfind("# my settings\n\nfullscreen = yes\n", 0), 0u) << text;
    // The newline in front makes this match a whole line of its own, not text inside a comment.
    EXPECT_NE(text.find("\nwindow = 1024x768\n"), std::string::npos) << text;
    // What it wrote reads back as the same values, understood.
    const SettingsRead back = parseSettings(text, "f.ini");
    // An added or rewritten line the reader could not take would make this false, and the next
    // save over the file would then be refused.
    EXPECT_TRUE(back.understood);
    EXPECT_TRUE(back.values.fullscreen);
    EXPECT_EQ(back.values.windowWidth, 1024);
    // Written again, nothing changes.
    EXPECT_EQ(settingsText(text, s), text);
}

// A rewritten file keeps its byte-order mark, and every line, kept, changed
// or added, ends the way the file's first line does.
TEST(Settings, WritingKeepsTheByteOrderMarkAndTheFilesLineEnding) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        std::string text;
        bool crlf;
    };
    // The rows differ in where the ending has to be learnt from. In the mixed row the first line
    // ends in CRLF, so the second line's bare LF must change as well; a text with no line at all,
    // just the mark, gets LF.
    const Case cases[] = {
        {"CRLF, a value changed, keys added to both sections",
         "# mine\r\nfullscreen = no\r\n\r\n[keys]\r\nshot = z\r\n", true},
        {"CRLF, no ending on the last line", "fullscreen = no\r\nwindow = 800x600", true},
        {"mixed: the first line's ending", "fullscreen = no\r\nwindow = 800x600\n", true},
        {"byte-order mark, LF", bom + "# mine\nfullscreen = no\n", false},
        {"byte-order mark, CRLF, a section first", bom + "[keys]\r\nshot = z\r\n", true},
        {"byte-order mark alone", bom, false},
    };
    Settings s;
    s.fullscreen = true;
    // A changed key binding makes the writer work in the [keys] section too, besides the change to
    // fullscreen above it.
    s.keys.list[ActionShot] = "w";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = settingsText(c.text, s);
        const bool hasBom = c.text.rfind(bom, 0) == 0;
        EXPECT_EQ(text.rfind(bom, 0) == 0, hasBom) << text;
        // The search starts at 1 to pass over a mark at the very front; a second one further in
        // would mean the old text was appended with its mark still on.
        EXPECT_EQ(text.find(bom, 1), std::string::npos) << text;
        // Counts line feeds, and those with a carriage return right before them. For a CRLF row
        // the two must be equal; for an LF row the second must be 0.
        size_t lines = 0, crlfs = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') ++lines;
            if (text[i] == '\n' && i > 0 && text[i - 1] == '\r') ++crlfs;
        }
        EXPECT_EQ(crlfs, c.crlf ? lines : 0u) << text;
        // Catches carriage returns that belong to no CRLF pair, such as a doubled "\r\r\n", which
        // the count of pairs alone would let through.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), static_cast<long>(crlfs)) << text;
        const SettingsRead back = parseSettings(text, "f.ini");
        EXPECT_TRUE(back.understood) << text;
        EXPECT_TRUE(back.values.fullscreen);
        EXPECT_EQ(back.values.keys.list[ActionShot], "w");
        // The first and the last match are the same position only when there is a single shot
        // line; a new line added beside the old "shot = z" would make them differ.
        EXPECT_EQ(text.find("\nshot = "), text.rfind("\nshot = ")) << text; // replaced in place
        EXPECT_EQ(settingsText(text, s), text);
    }
}

TEST(Settings, ANewFileListsEveryKeyWithItsComment) {
    const std::string text = settingsText("", Settings());
    // Walks the program's own key table, so a key added there is checked here without a change to
    // this test. Its comment must stand on the line directly above it.
    for (const SettingKey& key : settingKeys()) {
        EXPECT_NE(text.find(std::string("# ") + key.comment + "\n" + key.name + " = "),
                  std::string::npos)
            << key.name;
    }
    const SettingsRead back = parseSettings(text, "f.ini");
    EXPECT_TRUE(back.understood);
    EXPECT_TRUE(back.messages.empty());
    EXPECT_EQ(back.values.windowWidth, 640);
    EXPECT_FALSE(back.values.fullscreen);
}

// Gives each test its own scratch folder, with path pointing to a settings file inside a
// kestro-blast folder that does not exist yet. Tests that need that folder make it themselves or
// call write().
class SettingsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kestro-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        path = folder + "/kestro-blast/settings.ini";
    }
    // Full access for the owner is put back first, because rm cannot empty a folder it may not
    // write to or search. Where a test made no such folder the chmod just fails, and nothing
    // depends on its result.
    void TearDown() override {
        chmod((folder + "/kestro-blast").c_str(), 0700);
        std::system(("rm -rf '" + folder + "'").c_str());
    }
    // Replaces the file's whole content. The mkdir fails without effect when the folder is already
    // there. The stream is a temporary, so the file is flushed and closed by the time the call
    // returns.
    void write(const std::string& text) {
        mkdir((folder + "/kestro-blast").c_str(), 0700);
        std::ofstream(path, std::ios::binary) << text;
    }
    // Binary mode keeps the bytes as they are on disk, which the comparisons with the written text
    // rely on. A file that cannot be opened gives an empty string.
    std::string contents() {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string folder, path;
};

TEST_F(SettingsFile, MissingFileIsDefaultsSilentlyAndTheSaveCreatesIt) {
    const SettingsRead read = loadSettings(path);
    EXPECT_TRUE(read.messages.empty());
    // A missing file has to count as understood, unlike an unreadable one: there is no text to
    // lose, so the save further down may create it.
    EXPECT_TRUE(read.understood);
    Settings s;
    s.fullscreen = true;
    ASSERT_TRUE(saveSettings(path, s));
    struct stat info;
    ASSERT_EQ(stat((folder + "/kestro-blast").c_str(), &info), 0);
    // The save had to make the folder as well, and it must be open to its owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(loadSettings(path).values.fullscreen);
}

TEST_F(SettingsFile, UnusableFilesGiveDefaultsAndOneLineAndAreNeverOverwritten) {
    struct Case {
        const char* name;
        std::string text; // written as the file unless it is "<folder>"
        std::string why;
    };
    // An empty why marks the row whose file is read line by line and not rejected as a whole, so
    // neither the single message nor the default values are checked for it. The first row gives
    // its length explicitly because a plain C string would end at the first embedded zero byte.
    const Case cases[] = {
        {"binary garbage",
         std::string("\x7f"
                     "ELF\x02\x01\x00\x00garbage",
                     16),
         "is not a text file"},
        {"huge", std::string(70 * 1024, 'a'), "is larger than 64 KiB"},
        {"a folder", "<folder>", "is not a regular file"},
        {"a line it does not know", "fullscreen = yes\nvolume = 11\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from nothing: one of them puts a folder where the settings file belongs,
        // and write() could not open a file over it.
        std::system(("rm -rf '" + folder + "/kestro-blast'").c_str());
        if (c.text == "<folder>") {
            mkdir((folder + "/kestro-blast").c_str(), 0700);
            mkdir(path.c_str(), 0700);
        } else {
            write(c.text);
        }
        const SettingsRead read = loadSettings(path);
        EXPECT_FALSE(read.understood);
        ASSERT_FALSE(read.messages.empty());
        if (!c.why.empty()) {
            ASSERT_EQ(read.messages.size(), 1u);
            EXPECT_EQ(read.messages[0], path + ": " + c.why + "; using the default settings");
            EXPECT_FALSE(read.values.fullscreen);
        }
        // The refusal has to come from the save itself, which gets only the path and new values
        // and no word of the earlier read.
        EXPECT_FALSE(saveSettings(path, Settings()));
        // The folder row has no text to read back.
        if (c.text != "<folder>") {
            EXPECT_EQ(contents(), c.text);
        }
    }
}

// What the game writes, the next start reads: a file that a change would
// take past the 64 KiB the reader takes, or a value it would refuse, is left
// as it was.
TEST_F(SettingsFile, NeverWritesAFileTheGameWouldRefuse) {
    constexpr size_t kLargest = 64 * 1024;
    // Pads a valid text with a comment to `size` bytes.
    auto padded = [](std::string text, size_t size) {
        // The '#' and the newline take two bytes, so size - text.size() - 2 dots bring the total
        // to exactly size. The text must be at least two bytes shorter than size, or the unsigned
        // subtraction wraps round.
        text += "#" + std::string(size - text.size() - 2, '.') + "\n";
        return text;
    };
    Settings fullscreen;
    fullscreen.fullscreen = true;
    Settings tooSmall;
    tooSmall.windowWidth = 200;
    tooSmall.windowHeight = 150;
    struct Case {
        const char* name;
        std::string text;
        Settings settings;
        const char* why; // nullptr = written
    };
    // Has to outlive the table, whose rows keep only the pointer that c_str() returns.
    const std::string tooLarge =
        "with this run's changes it would be larger than the 64 KiB the game reads";
    // The first two rows sit on either side of the limit. Turning "no" into "yes" adds one byte,
    // so 65,535 bytes grow to 65,536, which is still allowed, and 65,536 grow to 65,537, which is
    // not. The third starts 100 bytes short, and the lines for its missing keys do not fit in
    // that.
    const Case cases[] = {
        {"every key, growing to 64 KiB", padded(settingsText("", Settings()), kLargest - 1),
         fullscreen, nullptr},
        {"every key, growing past 64 KiB", padded(settingsText("", Settings()), kLargest),
         fullscreen, tooLarge.c_str()},
        {"keys to add, just under 64 KiB", padded("fullscreen = no\n", kLargest - 100), fullscreen,
         tooLarge.c_str()},
        {"a window size the reader refuses", "fullscreen = no\n", tooSmall,
         "it would hold a value the game does not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.text);
        // The starting file must be acceptable, or the save would be refused for that and the row
        // would prove nothing about size or values.
        ASSERT_TRUE(loadSettings(path).understood);
        std::string problem;
        EXPECT_EQ(saveSettings(path, c.settings, &problem), c.why == nullptr);
        // A save that succeeds must leave problem empty, which is why a fresh string is made for
        // each row.
        EXPECT_EQ(problem, c.why ? path + ": not written: " + c.why +
                                       "; the changes last until the game quits"
                                 : "");
        // Compared whole, not printed: the files are 64 KiB.
        const std::string now = contents();
        // A refused save leaves the old bytes exactly; a successful one leaves just what
        // settingsText makes of the old text.
        EXPECT_TRUE(now == (c.why ? c.text : settingsText(c.text, c.settings)))
            << now.size() << " bytes";
        EXPECT_LE(now.size(), kLargest);
        EXPECT_TRUE(loadSettings(path).understood);
    }
}

// A settings.ini that is a link (a dotfile manager's) is written through it:
// the link stays, the file it leads to gets the new text, and the temporary
// file lives beside that file, so that the rename stays atomic.
TEST_F(SettingsFile, WritesThroughSymbolicLinks) {
    const std::string dotfiles = folder + "/dotfiles";
    ASSERT_EQ(mkdir(dotfiles.c_str(), 0700), 0);
    struct Case {
        const char* name;
        std::string link;   // settings.ini's link text
        std::string second; // "" = none, else a second link in the config folder, to the file
        std::string target; // the file the links lead to
        bool targetExists;
    };
    // Link texts are resolved from the folder that holds the link. In the first row settings.ini
    // leads to other.ini beside it, and that leads through "../dotfiles/a.ini" to the real file,
    // so the save has to follow two steps. In the second the link dangles until the save creates
    // its target.
    const Case cases[] = {
        {"relative, through a second link", "other.ini", "../dotfiles/a.ini", dotfiles + "/a.ini",
         true},
        {"absolute, to a file not there yet", dotfiles + "/b.ini", "", dotfiles + "/b.ini", false},
    };
    Settings s;
    s.fullscreen = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::system(("rm -rf '" + folder + "/kestro-blast'").c_str());
        ASSERT_EQ(mkdir((folder + "/kestro-blast").c_str(), 0700), 0);
        if (c.targetExists)
            std::ofstream(c.target, std::ios::binary) << "# mine\nfullscreen = no\n";
        if (!c.second.empty()) {
            // Here the first link's text also serves as the second link's name, so a row with a
            // second link needs a bare file name in link.
            ASSERT_EQ(symlink(c.second.c_str(), (folder + "/kestro-blast/" + c.link).c_str()), 0);
        }
        ASSERT_EQ(symlink(c.link.c_str(), path.c_str()), 0);

        ASSERT_TRUE(saveSettings(path, s));
        // readlink adds no terminating zero, so the string is built from the returned length. If
        // the save had replaced the link with a regular file, readlink would fail and the empty
        // result would not match.
        auto linkText = [](const std::string& at) {
            char text[4096];
            const ssize_t n = readlink(at.c_str(), text, sizeof text);
            return std::string(text, n > 0 ? static_cast<size_t>(n) : 0);
        };
        EXPECT_EQ(linkText(path), c.link);
        if (!c.second.empty()) {
            EXPECT_EQ(linkText(folder + "/kestro-blast/" + c.link), c.second);
        }
        // Opened by the target's own path, not through the link, to show that the text landed in
        // that file.
        std::ifstream in(c.target, std::ios::binary);
        std::stringstream target;
        target << in.rdbuf();
        // A target that did not exist must get the same text as an empty file would.
        EXPECT_EQ(target.str(), settingsText(c.targetExists ? "# mine\nfullscreen = no\n" : "", s));
        EXPECT_TRUE(loadSettings(path).values.fullscreen);
        // Nothing left beside the link or the file.
        for (const std::string& where : {folder + "/kestro-blast", dotfiles})
            for (const auto& entry : std::filesystem::directory_iterator(where)) {
                EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
            }
        std::remove(c.target.c_str());
    }
}

// A save that cannot be written says which folder or file and why (the
// window tells the player once); nothing is left behind.
TEST_F(SettingsFile, FailedSaveSaysWhereAndWhy) {
    const std::string told = "cannot save the settings to ";
    // "kestro-blast" a file in the config folder.
    std::ofstream(folder + "/kestro-blast") << "not a folder\n";
    std::string problem;
    // Creating the folder fails because a plain file already has its name, so the message must
    // name the folder step and not the writing of the file.
    EXPECT_FALSE(saveSettings(path, Settings(), &problem));
    EXPECT_EQ(problem,
              told + path + ": creating the folder " + folder + "/kestro-blast/: Not a directory");

    // A full file system.
    SmallFileSystem small("size=8k");
    // The check above needs no special rights and has already run by now; only the part that
    // mounts a file system is skipped.
    if (!small.mounted) GTEST_SKIP() << "needs root to mount a small file system";
    const std::string full = small.folder + "kestro-blast/settings.ini";
    // The folder is made while there is still room, so that the save gets as far as writing its
    // temporary file and fails there.
    ASSERT_EQ(mkdir((small.folder + "kestro-blast").c_str(), 0700), 0);
    small.fillPages();
    problem.clear();
    EXPECT_FALSE(saveSettings(full, Settings(), &problem));
    // The temporary file carries the process id, as in settings.ini.<pid>.tmp, and the message
    // names that file because it is the one being written when space runs out.
    EXPECT_EQ(problem, told + full + ": writing " + full + "." + std::to_string(getpid()) +
                           ".tmp: No space left on device");
    // With the filler gone, the empty listing shows that the failed save removed its partial
    // temporary file.
    small.emptyFill();
    EXPECT_EQ(entries(small.folder + "kestro-blast"), std::vector<std::string>{});
}

// Run by an unprivileged player (root reads any file): a forked child that
// gives up root reports what it saw through its exit status.
TEST_F(SettingsFile, UnreadableFileIsReportedAndKept) {
    write("fullscreen = yes\n");
    chmod(path.c_str(), 0);
    // mkdtemp makes a folder only its owner can enter. Opening both folders to others leaves the
    // file's own mode as the one thing that stops the other user.
    chmod(folder.c_str(), 0755);
    chmod((folder + "/kestro-blast").c_str(), 0755);
    // Gives its result as a bool and not through EXPECT macros, because a failure recorded in a
    // forked child would never reach the parent's test result.
    auto check = [&] {
        const SettingsRead read = loadSettings(path);
        const bool reported =
            read.messages.size() == 1 &&
            read.messages[0] ==
                path + ": cannot be read (Permission denied); using the default settings";
        return reported && !read.values.fullscreen && !saveSettings(path, Settings());
    };
    if (geteuid() != 0) {
        EXPECT_TRUE(check());
    } else {
        constexpr uid_t kNobody = 65534;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group is changed first: once the user id is no longer root, the process may not
            // change its group ids. Exit status 2 keeps a failure here apart from a failed check,
            // which gives 1.
            if (setresgid(kNobody, kNobody, kNobody) != 0 ||
                setresuid(kNobody, kNobody, kNobody) != 0)
                _exit(2);
            // _exit ends the child at once, without the fixture's TearDown, which would delete the
            // folder the parent still uses, and without running the remaining tests a second time.
            _exit(check() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    // Read access is given back so that contents() also works when the test is not run by root.
    chmod(path.c_str(), 0600);
    EXPECT_EQ(contents(), "fullscreen = yes\n");
}

TEST(SettingsPath, FollowsXdgConfigHomeThenHome) {
    struct Case {
        const char* xdg; // nullptr = unset
        const char* home;
        const char* expected;
    };
    // An empty or relative XDG_CONFIG_HOME counts as unset and HOME is used instead. When HOME is
    // relative too, there is no usable place and the path is empty.
    const Case cases[] = {
        {"/x/conf", "/home/p", "/x/conf/kestro-blast/settings.ini"},
        {"/x/conf/", "/home/p", "/x/conf/kestro-blast/settings.ini"},
        {nullptr, "/home/p", "/home/p/.config/kestro-blast/settings.ini"},
        {"", "/home/p", "/home/p/.config/kestro-blast/settings.ini"},
        {"relative", "/home/p", "/home/p/.config/kestro-blast/settings.ini"},
        {nullptr, "relative", ""},
    };
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied before the loop, because setenv and unsetenv may invalidate the pointers getenv
    // returned. After the loop the pointers serve only to tell whether a variable was set.
    const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
    for (const Case& c : cases) {
        if (c.xdg)
            setenv("XDG_CONFIG_HOME", c.xdg, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(settingsPath(), c.expected) << (c.xdg ? c.xdg : "(unset)") << " " << c.home;
    }
    if (oldXdg)
        setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
}

} // namespace
