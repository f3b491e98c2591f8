#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include <gtest/gtest.h>

#include "platform/files/standard_descriptors.h"

namespace {

bool isDevNull(int fd) {
    struct stat s, null;
    return fstat(fd, &s) == 0 && stat("/dev/null", &null) == 0 && S_ISCHR(s.st_mode) &&
           s.st_rdev == null.st_rdev;
}

std::vector<int> openAbove2() {
    std::vector<int> open;
    for (int fd = 3; fd < 1024; ++fd)
        if (fcntl(fd, F_GETFD) != -1) open.push_back(fd);
    return open;
}

// In a child process: closes the descriptors in `closed` (a bit per
// descriptor), leaves the others on a pipe, calls the function and checks
// every descriptor. The exit status holds a bit per descriptor that is wrong.
int runChild(int closed) {
    int ends[2];
    if (pipe(ends) != 0) return 64;
    struct stat pipeStat;
    fstat(ends[1], &pipeStat);
    for (int fd = 0; fd <= 2; ++fd)
        dup2(fd == 0 ? ends[0] : ends[1], fd);
    close(ends[0]);
    close(ends[1]);
    for (int fd = 0; fd <= 2; ++fd)
        if (closed & (1 << fd)) close(fd);

    const std::vector<int> othersBefore = openAbove2();
    openClosedStandardDescriptors();

    int wrong = 0;
    for (int fd = 0; fd <= 2; ++fd) {
        const int mode = fcntl(fd, F_GETFL) & O_ACCMODE;
        bool right;
        if (closed & (1 << fd)) {
            right = isDevNull(fd) && mode == (fd == 0 ? O_RDONLY : O_WRONLY);
        } else {
            struct stat s;
            right = fstat(fd, &s) == 0 && s.st_ino == pipeStat.st_ino;
        }
        if (!right) wrong |= 1 << fd;
    }
    // Nothing else left open.
    if (openAbove2() != othersBefore) wrong |= 8;
    return wrong;
}

} // namespace

TEST(StandardDescriptors, ClosedOnesLeadToDevNullAndOpenOnesStay) {
    // Bits: 1 input, 2 output, 4 error.
    for (int closed : {0, 1, 2, 4, 2 | 4, 1 | 4, 1 | 2 | 4}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) _exit(runChild(closed));
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "closed " << closed << ": wrong descriptors (bits) " << WEXITSTATUS(status);
    }
}
