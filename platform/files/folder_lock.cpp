#include "platform/files/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

FolderLock::FolderLock(const std::string& folder, int patienceMs) {
    fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // Another copy holds it for a few milliseconds (one small file written
    // and flushed): poll every 2 ms rather than block without bound.
    const timespec pause{0, 2 * 1000 * 1000};
    for (int waited = 0;; waited += 2) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            locked = true;
            return;
        }
        if (errno != EWOULDBLOCK || waited >= patienceMs) return;
        nanosleep(&pause, nullptr);
    }
}

FolderLock::~FolderLock() {
    if (fd >= 0) close(fd); // closing the last descriptor releases the lock
}
