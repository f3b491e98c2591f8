#include "platform/data_path.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

std::string& dataFolderOverride() {
    static std::string folder;
    return folder;
}

// The executable's folder with its trailing '/', or "" when it cannot be read.
// The path is held in a growable buffer, so no length limit applies.
std::string executableFolder() {
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return std::string();
        // readlink cuts long paths silently, so a completely filled buffer may be incomplete and
        // is doubled, up to 1 MiB.
        if (static_cast<size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<size_t>(n));
            break;
        }
        if (buffer.size() >= (1u << 20)) return std::string();
        buffer.resize(buffer.size() * 2);
    }
    size_t slash = buffer.rfind('/');
    if (slash == std::string::npos) return std::string();
    buffer.resize(slash + 1);
    return buffer;
}

} // namespace

void setDataFolder(const std::string& folder) {
    std::string& f = dataFolderOverride();
    f = folder;
    if (!f.empty() && f.back() != '/') f += '/';
}

std::string dataPath(const std::string& relative) {
    const std::string& over = dataFolderOverride();
    std::string folder = over.empty() ? executableFolder() : over;
    if (folder.empty()) return std::string();
    return folder + relative;
}
