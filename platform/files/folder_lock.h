// An exclusive lock between processes, taken with flock() on a folder: the
// copies of the game that share a score.dat hold it for their read, merge and
// replace, so that one copy's save never overwrites a record another copy has
// just saved. Locking the folder itself leaves no lock file behind.
#pragma once

#include <string>

class FolderLock {
  public:
    // How long a copy waits for another's save: one small file written and
    // flushed takes a few milliseconds.
    static constexpr int kPatienceMs = 500;

    // Waits up to `patienceMs` for the lock. A copy stopped while holding it
    // (Ctrl-Z) must not freeze the others: after that the lock is simply not
    // held, as it is when the folder cannot be opened. The save made without
    // it stays safe: see mergeIntoFile (atomic_file.h).
    explicit FolderLock(const std::string& folder, int patienceMs = kPatienceMs);
    ~FolderLock(); // releases the lock
    bool held() const { return locked; }

    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

  private:
    int fd = -1;
    bool locked = false;
};
