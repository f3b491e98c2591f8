#include "platform/files/immediate_write.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// Our non-blocking descriptor onto the pipe or terminal behind one target
// descriptor (standard output, standard error, a test's stream).
struct PrivateDescriptor {
    int target = -1;
    dev_t device = 0;
    ino_t inode = 0;
    int fd = -1;
};
PrivateDescriptor privateDescriptors[4];

bool sameFile(const PrivateDescriptor& p, int target, const struct stat& s) {
    return p.target == target && p.device == s.st_dev && p.inode == s.st_ino;
}

// The kept descriptor for this target, reopened when the target now leads to
// another file (a dup2 since the last call); -1 when it cannot be opened.
int privateDescriptorFor(int target, const struct stat& s) {
    PrivateDescriptor* slot = nullptr;
    for (PrivateDescriptor& p : privateDescriptors) {
        if (p.target == target) {
            if (sameFile(p, target, s)) return p.fd;
            slot = &p;
            break;
        }
    }
    if (!slot) {
        for (PrivateDescriptor& p : privateDescriptors) {
            if (p.target < 0) {
                slot = &p;
                break;
            }
        }
    }
    if (!slot) slot = &privateDescriptors[0];
    if (slot->fd >= 0) close(slot->fd);
    const std::string link = "/proc/self/fd/" + std::to_string(target);
    const int fd = open(link.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // Opened the same file again, not something else under that name.
    struct stat opened;
    const bool same = fd >= 0 && fstat(fd, &opened) == 0 && opened.st_dev == s.st_dev &&
                      opened.st_ino == s.st_ino;
    if (fd >= 0 && !same) close(fd);
    *slot = {target, s.st_dev, s.st_ino, same ? fd : -1};
    return slot->fd;
}

bool writeWhole(int fd, const char* bytes, size_t length) {
    return write(fd, bytes, length) == static_cast<ssize_t>(length);
}

bool writeIfRoom(int fd, const char* bytes, size_t length) {
    if (length > PIPE_BUF) return false;
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, 0) != 1 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) ||
        !(p.revents & POLLOUT))
        return false;
    return writeWhole(fd, bytes, length);
}

} // namespace

bool writeImmediately(int fd, const char* bytes, size_t length) {
    struct stat s;
    if (fstat(fd, &s) != 0) return false;
    if (S_ISREG(s.st_mode) || S_ISBLK(s.st_mode)) return writeWhole(fd, bytes, length);
    if (S_ISSOCK(s.st_mode))
        return send(fd, bytes, length, MSG_DONTWAIT | MSG_NOSIGNAL) == static_cast<ssize_t>(length);
    if (S_ISFIFO(s.st_mode) || S_ISCHR(s.st_mode)) {
        const int own = privateDescriptorFor(fd, s);
        if (own >= 0) return writeWhole(own, bytes, length);
    }
    return writeIfRoom(fd, bytes, length);
}
