#include "platform/files/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// A settings save takes milliseconds: a temporary file ten minutes old
// belongs to no save still running, whatever process has its id now.
constexpr int kReplaceStaleAfterMs = 10 * 60 * 1000;
// Files read for a merge are small; anything past this is not looked at.
constexpr size_t kReadLimit = 64 * 1024;
// Each round of a merge that finds the file replaced meanwhile merges the
// newer file; a file that changes this often is given up on for this save.
constexpr int kMergeRounds = 8;

struct Found {
    bool exists = false;
    bool folder = false;
    std::optional<std::string> bytes; // only a regular file's
};

// What is at `path`. A FIFO is not opened for a writer to wait on; a folder
// has no bytes to read.
Found look(const std::string& path) {
    Found found;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        found.exists = errno != ENOENT;
        return found;
    }
    found.exists = true;
    found.folder = S_ISDIR(info.st_mode);
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return found;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        std::string bytes;
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            bytes.append(buffer, static_cast<size_t>(n));
            if (bytes.size() >= kReadLimit) break;
        }
        found.bytes = std::move(bytes);
    }
    close(fd);
    return found;
}

std::string temporaryPath(const std::string& path, const char* kind) {
    return path + "." + std::to_string(getpid()) + kind;
}

// Writes `bytes` to a new file at `temp` and flushes it to the disk. On
// failure nothing is left at `temp`.
bool writeTemporary(const std::string& temp, std::string_view bytes, FileError* error) {
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {
        // An earlier save of this process, or of one with the same id, left it.
        std::remove(temp.c_str());
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (fd < 0) {
        setFileError(error, "creating", temp, errno);
        return false;
    }
    const char* doing = "writing";
    int code = 0;
    for (size_t done = 0; done < bytes.size() && code == 0;) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno != EINTR)
            code = errno;
    }
    if (code == 0 && fsync(fd) != 0) {
        doing = "flushing";
        code = errno;
    }
    // A network file system may report a full disk only here.
    if (close(fd) != 0 && code == 0) code = errno;
    if (code == 0) return true;
    setFileError(error, doing, temp, code);
    std::remove(temp.c_str());
    return false;
}

enum class Placed { Done, Again, Failed };

// Without a swap in one step (a file system or C library without it) the
// file is checked once more just before the rename: only a process stopped
// between that check and its rename can still put an old merge back.
Placed renameIfUnchanged(const std::string& temp, const std::string& path, const std::string& saved,
                         const MergeIntoFile& merge, FileError* error) {
    const Found now = look(path);
    if (now.folder) {
        setFileError(error, "replacing", path, EISDIR);
        return Placed::Failed;
    }
    if (merge(now.bytes) != saved) return Placed::Again;
    if (std::rename(temp.c_str(), path.c_str()) == 0) return Placed::Done;
    setFileError(error, "replacing", path, errno);
    return Placed::Failed;
}

// Puts the flushed temporary file holding `saved` in place of `path`,
// which held a file when it was read (`existed`) or none.
Placed putInPlace(const std::string& temp, const std::string& path, bool existed,
                  const std::string& saved, const MergeIntoFile& merge, FileError* error) {
#ifdef RENAME_EXCHANGE
    if (existed) {
        if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
            const Found displaced = look(temp);
            if (displaced.folder) {
                // A folder made there since the look before the merge: put it back.
                renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE);
                setFileError(error, "replacing", path, EISDIR);
                return Placed::Failed;
            }
            if (merge(displaced.bytes) == saved) {
                std::remove(temp.c_str());
                return Placed::Done;
            }
            // Another process saved since the read: its file stays on the
            // disk until one holding its bytes is in place.
            std::rename(temp.c_str(), temporaryPath(path, ".newer.tmp").c_str());
            return Placed::Again;
        }
        // Gone since the read, or this save was slow enough for another
        // process to take its temporary file for a stale one.
        if (errno == ENOENT) return Placed::Again;
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            setFileError(error, "replacing", path, errno);
            return Placed::Failed;
        }
    } else {
        if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
            return Placed::Done;
        if (errno == EEXIST || errno == ENOENT) return Placed::Again;
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            setFileError(error, "creating", path, errno);
            return Placed::Failed;
        }
    }
#else
    (void)existed;
#endif
    return renameIfUnchanged(temp, path, saved, merge, error);
}

bool processIsGone(long pid) {
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

long long ageMs(const struct timespec& since) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return (now.tv_sec - since.tv_sec) * 1000LL + (now.tv_nsec - since.tv_nsec) / 1000000;
}

// The process id in a temporary file's name, or 0 when the name is not one
// of ours for that base name.
long temporaryOwner(const std::string& name, const std::string& base) {
    if (name.compare(0, base.size() + 1, base + ".") != 0) return 0;
    std::string rest = name.substr(base.size() + 1);
    const auto cut = [&rest](std::string_view kind) {
        if (rest.size() <= kind.size() ||
            rest.compare(rest.size() - kind.size(), kind.size(), kind.data(), kind.size()) != 0)
            return false;
        rest.resize(rest.size() - kind.size());
        return true;
    };
    if (!cut(".newer.tmp") && !cut(".tmp")) return 0;
    if (rest.empty() || rest.size() > 9 || rest.find_first_not_of("0123456789") != rest.npos)
        return 0;
    return std::stol(rest);
}

} // namespace

void setFileError(FileError* error, const char* doing, const std::string& path, int code) {
    if (!error) return;
    error->code = code;
    error->doing = doing;
    error->path = path;
}

std::string FileError::text(const std::string& saving) const {
    const std::string reason = std::strerror(code);
    return path == saving ? reason : doing + " " + path + ": " + reason;
}

std::vector<std::string> staleTemporaryFiles(const std::string& path, int olderThanMs) {
    std::vector<std::string> stale;
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = path.substr(folder.size());
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return stale;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        const long pid = temporaryOwner(name, base);
        if (pid <= 0) continue;
        struct stat info;
        if (lstat((folder + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (pid == getpid() || processIsGone(pid) || ageMs(info.st_mtim) > olderThanMs)
            stale.push_back(folder + name);
    }
    closedir(dir);
    return stale;
}

bool replaceFileAtomically(const std::string& path, std::string_view bytes, FileError* error) {
    if (path.empty()) {
        setFileError(error, "saving", "", ENOENT);
        return false;
    }
    for (const std::string& stale : staleTemporaryFiles(path, kReplaceStaleAfterMs))
        std::remove(stale.c_str());
    const std::string temp = temporaryPath(path, ".tmp");
    if (!writeTemporary(temp, bytes, error)) return false;
    if (std::rename(temp.c_str(), path.c_str()) == 0) return true;
    setFileError(error, "replacing", path, errno);
    std::remove(temp.c_str());
    return false;
}

bool mergeIntoFile(const std::string& path, const MergeIntoFile& merge, int staleAfterMs,
                   FileError* error) {
    if (path.empty()) {
        setFileError(error, "saving", "", ENOENT);
        return false;
    }
    // What saves that never finished left behind counts as saved by them:
    // merged now, removed once a file holding it is in place.
    const std::vector<std::string> stale = staleTemporaryFiles(path, staleAfterMs);
    for (const std::string& file : stale)
        merge(look(file).bytes);

    const std::string temp = temporaryPath(path, ".tmp");
    for (int round = 0; round < kMergeRounds; ++round) {
        const Found onDisk = look(path);
        if (onDisk.folder) {
            setFileError(error, "replacing", path, EISDIR);
            return false;
        }
        const std::string saved = merge(onDisk.bytes);
        if (!writeTemporary(temp, saved, error)) return false;
        switch (putInPlace(temp, path, onDisk.exists, saved, merge, error)) {
        case Placed::Done:
            // A stale file that changed since (its save went on after all)
            // is left for the next save to merge.
            for (const std::string& file : stale)
                if (merge(look(file).bytes) == saved) std::remove(file.c_str());
            std::remove(temporaryPath(path, ".newer.tmp").c_str());
            return true;
        case Placed::Failed:
            std::remove(temp.c_str());
            return false;
        case Placed::Again:
            break;
        }
    }
    std::remove(temp.c_str());
    setFileError(error, "replacing", path, EAGAIN);
    return false;
}
