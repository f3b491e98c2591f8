#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/immediate_write.h"
#include "support/blocked_output.h"

namespace {
bool writeLine(int fd, const std::string& line) {
    return writeImmediately(fd, line.data(), line.size());
}
} // namespace

// A blocking write into any of these would never return: the alarm turns
// such a hang into a failed test.
TEST(ImmediateWrite, OutputThatCannotTakeTheLineDropsItAndLeavesTheDescriptorBlocking) {
    for (auto kind : {BlockedOutput::Pipe, BlockedOutput::Terminal, BlockedOutput::Socket}) {
        SCOPED_TRACE(kindName(kind));
        BlockedOutput out(kind);
        ASSERT_TRUE(out.ready);
        alarm(10);
        EXPECT_FALSE(writeLine(out.fd, "fps 59, draw59, 0sec, toal 1sec\n"));
        EXPECT_FALSE(writeLine(out.fd, "fps 59, draw59, 0sec, toal 2sec\n"));
        alarm(0);
        // Other holders of the same description keep their blocking writes.
        EXPECT_FALSE(out.nonBlocking());

        // With room again the next line goes out whole, and nothing of the
        // dropped ones follows it.
        out.drain();
        EXPECT_TRUE(writeLine(out.fd, "fps 58, draw58, 1sec, toal 3sec\n"));
        EXPECT_EQ(out.readLine(), "fps 58, draw58, 1sec, toal 3sec\n");
        EXPECT_FALSE(out.nonBlocking());
    }
}

TEST(ImmediateWrite, TargetsChangedWithDup2AreFollowed) {
    BlockedOutput first(BlockedOutput::Pipe);
    BlockedOutput second(BlockedOutput::Pipe);
    ASSERT_TRUE(first.ready && second.ready);
    first.drain();
    second.drain();
    const int target = dup(first.fd);
    ASSERT_GE(target, 0);
    EXPECT_TRUE(writeLine(target, "to the first\n"));
    // The descriptor number now leads to the other pipe.
    ASSERT_EQ(dup2(second.fd, target), target);
    EXPECT_TRUE(writeLine(target, "to the second\n"));
    close(target);
    EXPECT_EQ(first.readLine(), "to the first\n");
    EXPECT_EQ(second.readLine(), "to the second\n");
}

TEST(ImmediateWrite, FilesAndClosedDescriptors) {
    char name[] = "/tmp/kestro-immediate-XXXXXX";
    const int file = mkstemp(name);
    ASSERT_GE(file, 0);
    unlink(name);
    EXPECT_TRUE(writeLine(file, "one\n"));
    EXPECT_TRUE(writeLine(file, "two\n"));
    char buffer[16] = {};
    EXPECT_EQ(pread(file, buffer, sizeof buffer, 0), 8);
    EXPECT_STREQ(buffer, "one\ntwo\n");
    close(file);
    EXPECT_FALSE(writeLine(file, "closed\n"));
}
