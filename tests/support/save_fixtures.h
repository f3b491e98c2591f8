// Fixtures for saves that fail: standard error captured while they run, and
// a file system that can be filled (a tmpfs of its own, mounted by root).
#pragma once

#include <functional>
#include <string>

// What was written on standard error while `body` ran, children it forks
// included.
std::string standardErrorOf(const std::function<void()>& body);

// A tmpfs mounted on a fresh folder for one test, removed with it; mounted
// is false when this process may not mount (not root).
struct SmallFileSystem {
    explicit SmallFileSystem(const char* options); // "size=8k", "nr_inodes=4"
    ~SmallFileSystem();
    bool mounted = false;
    std::string folder; // ends in '/'
    // Take every free page (one file, fill-pages) or every free inode (empty
    // files fill-<n>); emptyFill removes those files again.
    void fillPages();
    void fillInodes();
    void emptyFill();

    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
};
