/*
 * Runs the platform helpers against the real Linux system: where data files are looked for, how a
 * message reaches standard error, who holds a folder's lock and how many threads a window size
 * gets, then a headless clock and the icon's pixels. The data folder, standard error and the
 * installed window system belong to the whole process, so the tests that change one put it back
 * before they end. Assertions that can leave such a test early stand before the change, so a
 * failed one does not skip the restoring.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/files/data_path.h"
#include "platform/files/folder_lock.h"
#include "platform/files/message_box.h"
#include "platform/gl/software_rasteriser.h"
#include "platform/window/headless_window_system.h"
#include "platform/window/window_system.h"
#include "resources/icon.h"
#include "support/blocked_output.h"

TEST(DataPath, FilesLieBesideTheExecutableUnlessAFolderIsSet) {
    std::string exe(4096, '\0');
    // readlink adds no terminating zero and returns the length, so the string's size has to come
    // from n.
    ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size());
    ASSERT_GT(n, 0);
    exe.resize(static_cast<size_t>(n));
    std::string folder = exe.substr(0, exe.rfind('/') + 1);

    setDataFolder("");
    EXPECT_EQ(dataPath("snd/hit.wav"), folder + "snd/hit.wav");
    EXPECT_EQ(dataPath("score.dat"), folder + "score.dat");

    setDataFolder("/tmp/somewhere");
    EXPECT_EQ(dataPath("score.dat"), "/tmp/somewhere/score.dat");
    // A slash at the end of the folder is not doubled: with or without it, one slash stands before
    // the name.
    setDataFolder("/tmp/other/");
    EXPECT_EQ(dataPath("snd/bgm.ogg"), "/tmp/other/snd/bgm.ogg");
    setDataFolder("");
    EXPECT_EQ(dataPath("score.dat"), folder + "score.dat");
}

TEST(DataPath, LongFoldersAreNotCut) {
    // 5 + 600 + 1 + 600 makes 1206 characters, 1216 with "/score.dat". Only strings are compared,
    // so the folder need not exist.
    std::string deep = "/tmp/" + std::string(600, 'a') + "/" + std::string(600, 'b');
    setDataFolder(deep);
    EXPECT_EQ(dataPath("score.dat"), deep + "/score.dat");
    setDataFolder("");
}

TEST(MessageBox, WritesCaptionAndTextAsOneLineOnStandardError) {
    std::FILE* capture = std::tmpfile();
    ASSERT_NE(capture, nullptr);
    std::fflush(stderr);
    int saved = dup(fileno(stderr));
    ASSERT_GE(saved, 0);
    dup2(fileno(capture), fileno(stderr));
    showMessageBox("snd/hit.wav", "WAVEファイルを開けません\n2行目");
    std::fflush(stderr);
    dup2(saved, fileno(stderr));
    close(saved);

    // The duplicated descriptor shares its file position with capture, which stands after the
    // message by now; reading from there would find nothing.
    std::rewind(capture);
    char buffer[256] = {};
    size_t n = std::fread(buffer, 1, sizeof buffer - 1, capture);
    std::fclose(capture);
    EXPECT_EQ(std::string(buffer, n), "snd/hit.wav: WAVEファイルを開けません 2行目\n");
}

// Standard error on a pipe nobody reads: messages that do not fit are dropped
// and counted, and the call still returns at once.
TEST(MessageBox, MessagesAFullStandardErrorCannotTakeAreDropped) {
    BlockedOutput pipe(BlockedOutput::Pipe);
    ASSERT_TRUE(pipe.ready);
    const int saved = dup(STDERR_FILENO);
    ASSERT_GE(saved, 0);
    dup2(pipe.fd, STDERR_FILENO);
    const int dropped = droppedMessages();
    // Should a call block on the full pipe, SIGALRM ends the process after 10 seconds instead of
    // leaving the run hanging.
    alarm(10);
    showMessageBox("snd/hit.wav", "cannot open");
    showMessageBox("snd/bomb.wav", "cannot open");
    alarm(0);
    EXPECT_EQ(droppedMessages(), dropped + 2);
    pipe.drain();
    showMessageBox("snd/shot.wav", "cannot open");
    dup2(saved, STDERR_FILENO);
    close(saved);
    EXPECT_EQ(droppedMessages(), dropped + 2);
    // The first line in the drained pipe is the third message, so the two dropped ones left no
    // partial text ahead of it.
    EXPECT_EQ(pipe.readLine(), "snd/shot.wav: cannot open\n");
}

// The lock is between open files: another process's hold (here another open
// of the folder) keeps it from us until released, and we give up rather
// than wait without end.
TEST(FolderLock, HeldByOneOpenerAtATime) {
    char pattern[] = "/tmp/kestro-lock-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    {
        const FolderLock first(folder);
        EXPECT_TRUE(first.held());
        const FolderLock second(folder, 20);
        EXPECT_FALSE(second.held());
    }
    const int other = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(other, 0);
    // This flock waits without limit, so it also relies on the block above having released its
    // lock on leaving scope.
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    EXPECT_FALSE(FolderLock(folder, 0).held());
    flock(other, LOCK_UN);
    EXPECT_TRUE(FolderLock(folder, 0).held());
    close(other);
    EXPECT_FALSE(FolderLock(folder + "/missing").held());
    rmdir(pattern);
}

TEST(SoftwareRasteriser, WorkersOnlyForLargeWindows) {
    struct Case {
        int width, height, cores, threads;
    };
    // The limit is 614400 pixels: 905 x 678 is 613590 and gets no workers, 906 x 679 is 615174 and
    // does. Above it the count follows the cores but stays between 2 and 3.
    const Case cases[] = {
        {640, 480, 15, 0},   {320, 240, 15, 0},  {905, 678, 15, 0}, // up to 2 x 640 x 480 pixels
        {906, 679, 15, 3},   {1280, 960, 15, 3}, {1920, 1080, 3, 3},
        {1920, 1080, 2, 2},  {1920, 1080, 1, 2}, // too few cores for a third
        {3840, 2160, 64, 3}, {640, 480, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(softwareRasteriserThreadsFor(c.width, c.height, c.cores), c.threads)
            << c.width << "x" << c.height << " on " << c.cores << " cores";
}

TEST(WindowSystem, HeadlessClockAdvancesOnlyByTestAndSleep) {
    HeadlessWindowSystem headless;
    setWindowSystem(&headless);
    WindowSystem& ws = windowSystem();
    EXPECT_EQ(&ws, &headless);
    headless.now = 40;
    // A time already reached, equal or past, neither moves the clock nor counts as a sleep; 55
    // then adds 55 - 40 = 15.
    ws.sleepUntilMs(40);
    ws.sleepUntilMs(37);
    EXPECT_EQ(ws.elapsedMs(), 40);
    EXPECT_EQ(headless.sleepCalls, 0);
    ws.sleepUntilMs(55);
    EXPECT_EQ(ws.elapsedMs(), 55);
    EXPECT_EQ(headless.sleptMs, 15);
    ws.postRedisplay();
    ws.leaveMainLoop();
    EXPECT_EQ(headless.redisplays, 1);
    EXPECT_EQ(headless.leaveRequests, 1);
    // headless is a local object, so it must be uninstalled before it goes out of scope.
    setWindowSystem(nullptr);
    // Without one installed, a fallback still answers.
    EXPECT_NE(&windowSystem(), &headless);
}

TEST(Icon, ShowsTheMachineNoseUpOnADarkGround) {
    const uint32_t* p = iconPixels();
    const uint32_t line = 0xFFE6F0FFu;
    // Pixels lie row by row, so row 6, column 16 is at 6 * kIconSize + 16.
    auto at = [&](int row, int column) { return p[row * kIconSize + column]; };
    for (int i = 0; i < kIconSize * kIconSize; ++i)
        ASSERT_EQ(p[i] >> 24, 0xFFu) << i;
    EXPECT_NE(at(0, 0), line);
    EXPECT_NE(at(31, 31), line);
    EXPECT_EQ(at(6, 16), line);  // the nose, above the centre
    EXPECT_EQ(at(28, 16), line); // the tail
    // Left and right halves mirror each other.
    for (int row = 0; row < kIconSize; ++row)
        for (int column = 0; column < kIconSize / 2; ++column)
            ASSERT_EQ(at(row, column), at(row, kIconSize - 1 - column)) << row << "," << column;
}
