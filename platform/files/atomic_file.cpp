#include "platform/files/atomic_file.h"

#include <unistd.h>

#include <cstdio>

bool replaceFileAtomically(const std::string& path, std::string_view bytes) {
    if (path.empty()) return false;
    const std::string temp = path + "." + std::to_string(getpid()) + ".tmp";
    FILE* file = std::fopen(temp.c_str(), "wbx");
    if (!file) {
        // A leftover of an earlier process with the same id: replace it once.
        std::remove(temp.c_str());
        file = std::fopen(temp.c_str(), "wbx");
        if (!file) return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = std::fflush(file) == 0 && written;
    written = fsync(fileno(file)) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (written && std::rename(temp.c_str(), path.c_str()) == 0) return true;
    std::remove(temp.c_str());
    return false;
}
