// Shared by the fuzz targets: a scratch folder for the input file, and checks
// that stop the run (libFuzzer then keeps the input as a crash).
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

// The run may close standard error to silence the game's messages
// (-close_fd_mask=2); failed checks still print on a copy made at start-up.
inline FILE*& reportFile() {
    static FILE* file = stderr;
    return file;
}

inline void keepReportChannel() {
    const int fd = dup(2);
    if (fd >= 0) {
        if (FILE* f = fdopen(fd, "w")) reportFile() = f;
    }
}

[[noreturn]] inline void failed(const char* what, const char* file, int line) {
    std::fprintf(reportFile(), "fuzz check failed: %s (%s:%d)\n", what, file, line);
    std::fflush(reportFile());
    std::abort();
}

#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) ::fuzz::failed(#cond, __FILE__, __LINE__);                                    \
    } while (0)

// A fresh folder in memory-backed storage when there is some, removed when the
// process ends normally. Ends in '/'.
inline const std::string& scratchFolder() {
    // Never destroyed: the exit handler below still needs the name.
    static const std::string* folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string base =
            access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (tmp && *tmp ? tmp : "/tmp");
        std::string pattern = base + "/kestro-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) failed("mkdtemp", __FILE__, __LINE__);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchFolder(), ignored);
        });
        return new std::string(pattern + "/");
    }();
    return *folder;
}

// The input as a file; the same path is rewritten for every input.
inline void writeInput(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) failed("cannot write the input file", __FILE__, __LINE__);
    if (size > 0 && std::fwrite(data, 1, size, f) != size)
        failed("cannot write the input file", __FILE__, __LINE__);
    if (std::fclose(f) != 0) failed("cannot write the input file", __FILE__, __LINE__);
}

} // namespace fuzz
