/*
 * Swaps the process's standard error for a temporary file while a callback runs, and provides a
 * tmpfs small enough to run full. The constructor makes a folder and tries to mount on it, the
 * fill methods then write until the kernel refuses, and the destructor detaches the mount before
 * deleting the folder.
 */
#include "support/save_fixtures.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

std::string standardErrorOf(const std::function<void()>& body) {
    std::FILE* capture = std::tmpfile();
    if (!capture) std::abort();
    // Flushed before each switch of the descriptor, so text buffered earlier stays out of the
    // capture and the body's own text does not end up past it.
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(fileno(capture), STDERR_FILENO);
    body();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string text;
    std::rewind(capture);
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, capture)) > 0;)
        text.append(buffer, n);
    std::fclose(capture);
    return text;
}

SmallFileSystem::SmallFileSystem(const char* options) {
    char pattern[] = "/tmp/kestro-small-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    folder = std::string(pattern) + "/";
    mounted = mount("kestro-small", pattern, "tmpfs", 0, options) == 0;
}

SmallFileSystem::~SmallFileSystem() {
    if (mounted) umount2(folder.c_str(), MNT_DETACH);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void SmallFileSystem::fillPages() {
    const int fd = open((folder + "fill-pages").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    const std::string page(4096, 'x');
    while (write(fd, page.data(), page.size()) > 0) {
    }
    close(fd);
}

void SmallFileSystem::fillInodes() {
    for (int n = 0;; ++n) {
        const int fd =
            open((folder + "fill-" + std::to_string(n)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) return;
        close(fd);
    }
}

// The prefix fill- matches fill-pages as well as the numbered files, so one call undoes either
// fill.
void SmallFileSystem::emptyFill() {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("fill-", 0) == 0)
            std::filesystem::remove(entry.path());
}
