// The command line: what starts the game, what prints and leaves.
#include <gtest/gtest.h>

#include <vector>

#include "kestro_version.h"
#include "shell/options.h"

namespace {

// The program name goes in front as argv[0], so an empty list still gives argc 1 and {"--window",
// "1280x960"} gives argc 3. No null pointer follows the last argument, so the parser has to stop
// at argc.
CommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "kestro-blast");
    return parseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, OptionsThatStartTheGame) {
    struct Case {
        std::vector<const char*> args;
        bool fullscreen;
        int width, height;
        const char* replay = "";
    };
    // Width and height stay 0 when no --window is given. Both spellings of a value are covered: as
    // the next argument and after an equals sign.
    const Case cases[] = {
        {{}, false, 0, 0},
        {{"--fullscreen"}, true, 0, 0},
        {{"--window", "1280x960"}, false, 1280, 960},
        {{"--window=320x240", "--fullscreen"}, true, 320, 240},
        {{"--replay", "run.replay", "--fullscreen"}, true, 0, 0, "run.replay"},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse(c.args);
        EXPECT_FALSE(line.exitNow);
        EXPECT_EQ(line.options.fullscreen, c.fullscreen);
        EXPECT_EQ(line.options.windowWidth, c.width);
        EXPECT_EQ(line.options.windowHeight, c.height);
        EXPECT_EQ(line.options.replayFile, c.replay);
        EXPECT_TRUE(line.output.empty());
        EXPECT_TRUE(line.error.empty());
    }
}

TEST(CommandLine, HelpAndVersionPrintAndLeaveWithZero) {
    const CommandLine help = parse({"--help"});
    EXPECT_TRUE(help.exitNow);
    EXPECT_EQ(help.exitStatus, 0);
    // Searching backwards from position 0 can match only at index 0, so this checks how the text
    // starts.
    EXPECT_EQ(help.output.rfind("Usage: kestro-blast", 0), 0u);
    EXPECT_NE(help.output.find("--window WxH"), std::string::npos);
    EXPECT_TRUE(help.error.empty());

    // An option that would start the game, given first, does not stop --version from leaving.
    const CommandLine version = parse({"--fullscreen", "--version"});
    EXPECT_TRUE(version.exitNow);
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.output, std::string("kestro-blast ") + KESTRO_VERSION + "\n");
}

TEST(CommandLine, MistakesPrintUsageOnStandardErrorAndLeaveWithTwo) {
    // 100x100 is well formed yet refused, while 320x240 is accepted above. The other rows are
    // unknown options, missing values, an unreadable size and a stray word.
    const std::vector<std::vector<const char*>> cases = {
        {"--bogus"},          {"-f"},    {"--window"}, {"--window", "huge"},
        {"--window=100x100"}, {"extra"}, {"--replay"},
    };
    for (const auto& args : cases) {
        const CommandLine line = parse(args);
        // Naming the case by args[0] needs at least one argument in each row.
        EXPECT_TRUE(line.exitNow) << args[0];
        EXPECT_EQ(line.exitStatus, 2) << args[0];
        EXPECT_TRUE(line.output.empty());
        EXPECT_EQ(line.error.rfind("kestro-blast: ", 0), 0u) << line.error;
        EXPECT_NE(line.error.find("Usage: kestro-blast"), std::string::npos);
    }
}

} // namespace
