/*
 * Follows links one readlink at a time up to a fixed number of hops, joining relative targets as
 * plain text.
 */
#include "platform/files/symbolic_link.h"

#include <unistd.h>

#include <climits>

namespace {
constexpr int kMostLinks = 40; // as many as the kernel follows in one path
} // namespace

std::string followSymbolicLinks(const std::string& path) {
    std::string at = path;
    for (int hop = 0; hop < kMostLinks; ++hop) {
        char target[PATH_MAX];
        const ssize_t length = readlink(at.c_str(), target, sizeof target);
        // readlink fails on anything but a link, and it cuts long targets silently, so a full
        // buffer also ends the walk.
        if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return at;
        std::string next(target, static_cast<size_t>(length));
        if (next.front() != '/') {
            const size_t slash = at.rfind('/');
            // /a/b/link leading to ../c becomes /a/b/../c.
            if (slash != std::string::npos) next = at.substr(0, slash + 1) + next;
        }
        at = next;
    }
    return at;
}
