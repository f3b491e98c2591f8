/*
 * Builds a descriptor on which a blocking write would hang, by filling a pipe or socket until the
 * kernel refuses more or by suspending a pseudo-terminal's output. The constructor keeps the
 * writing end in fd and the reading end in peer, and sets ready only when the last step for that
 * kind succeeds, so nothing may rely on the blockage before checking ready. drain() makes room
 * again from the peer's side, after which readLine() can pick up later output.
 */
#include "support/blocked_output.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace {

void setNonBlocking(int fd, bool on) {
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

// Writes until the descriptor refuses, without waiting.
bool fill(int fd) {
    // With O_NONBLOCK a full buffer answers EAGAIN instead of hanging the test itself.
    setNonBlocking(fd, true);
    char chunk[512];
    for (char& c : chunk)
        c = '#';
    ssize_t n;
    while ((n = write(fd, chunk, sizeof chunk)) > 0) {
    }
    // Taken before the single-byte loop, whose own failing write sets errno again.
    const bool full = n < 0 && errno == EAGAIN;
    // Single bytes into what room a partial chunk left.
    while (write(fd, chunk, 1) == 1) {
    }
    setNonBlocking(fd, false);
    return full;
}

} // namespace

const char* kindName(BlockedOutput::Kind kind) {
    switch (kind) {
    case BlockedOutput::Pipe:
        return "full pipe";
    case BlockedOutput::Terminal:
        return "stopped terminal";
    default:
        return "full socket";
    }
}

BlockedOutput::BlockedOutput(Kind k) : kind(k) {
    if (kind == Pipe) {
        int ends[2];
        if (pipe(ends) != 0) return;
        peer = ends[0];
        fd = ends[1];
        // The call returns the capacity really granted; any other size leaves ready false and
        // skips the filling.
        ready = fcntl(fd, F_SETPIPE_SZ, 4096) == 4096 && fill(fd);
    } else if (kind == Terminal) {
        peer = posix_openpt(O_RDWR | O_NOCTTY);
        // An early return leaves ready false; the destructor still closes whatever was opened.
        if (peer < 0 || grantpt(peer) != 0 || unlockpt(peer) != 0) return;
        const char* name = ptsname(peer);
        fd = name ? open(name, O_RDWR | O_NOCTTY) : -1;
        termios raw;
        if (fd < 0 || tcgetattr(fd, &raw) != 0) return;
        cfmakeraw(&raw); // lines arrive as written, without "\r\n"
        // Output suspended as by Ctrl-S: every write waits until it resumes.
        ready = tcsetattr(fd, TCSANOW, &raw) == 0 && tcflow(fd, TCOOFF) == 0;
    } else {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return;
        fd = ends[0];
        peer = ends[1];
        ready = fill(fd);
    }
}

BlockedOutput::~BlockedOutput() {
    if (fd >= 0) close(fd);
    if (peer >= 0) close(peer);
}

void BlockedOutput::drain() {
    // Output must resume first, or the held bytes would never reach the master.
    if (kind == Terminal) tcflow(fd, TCOON);
    setNonBlocking(peer, true);
    char buffer[4096];
    while (read(peer, buffer, sizeof buffer) > 0) {
    }
    setNonBlocking(peer, false);
}

std::string BlockedOutput::readLine() {
    std::string got;
    char c;
    // A terminal passes output on through a worker: wait for each byte.
    pollfd p{peer, POLLIN, 0};
    while (got.empty() || got.back() != '\n') {
        // A timeout, error or end of file returns the part read so far, without a newline.
        if (poll(&p, 1, 5000) != 1 || read(peer, &c, 1) != 1) break;
        got += c;
    }
    return got;
}

bool BlockedOutput::nonBlocking() const {
    return (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0;
}
