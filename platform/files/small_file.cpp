/*
 * Checks a path with stat before opening it, reads the file into the caller's buffer, and gives
 * each outcome an enum value with a phrase for messages.
 */
#include "platform/files/small_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

SmallFileRead readSmallFile(const std::string& path, unsigned char* buffer, std::size_t capacity,
                            std::size_t& size) {
    size = 0;
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0)
        return errno == ENOENT || path.empty() ? SmallFileRead::Missing : SmallFileRead::Unreadable;
    if (!S_ISREG(info.st_mode)) return SmallFileRead::NotAFile;
    if (static_cast<unsigned long long>(info.st_size) > capacity) return SmallFileRead::TooLarge;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return SmallFileRead::Unreadable;
    size = std::fread(buffer, 1, capacity, file);
    // Grown since the stat: one byte more tells.
    unsigned char extra;
    // With a capacity of 4096, a file of exactly 4096 bytes has no extra byte and passes, while
    // one of 4097 is TooLarge. In that case size still holds 4096, so the result must be checked
    // before size is used.
    const bool longer = size == capacity && std::fread(&extra, 1, 1, file) == 1;
    // Taken before fclose, after which the stream may not be touched.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (longer) return SmallFileRead::TooLarge;
    return failed ? SmallFileRead::Unreadable : SmallFileRead::Read;
}

const char* describeSmallFileRead(SmallFileRead result) {
    switch (result) {
    case SmallFileRead::Read:
        return "read";
    case SmallFileRead::Missing:
        return "does not exist";
    case SmallFileRead::NotAFile:
        return "is not a regular file";
    case SmallFileRead::TooLarge:
        return "is larger than any replay";
    default:
        return "cannot be read";
    }
}
