/*
 * Works out where game files live and prepares folders for saving. Paths start from the folder
 * given to setDataFolder(), or from the executable's folder, looked up again on each call, when
 * that is empty. scoreLocation() combines dataPath(), the install marker and folderRefusesWrites()
 * to choose between that folder and the user's. It creates nothing itself: makeFolders() does that
 * and reports failures through FileError.
 */
#include "platform/files/data_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/files/atomic_file.h"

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
        // readlink() cuts a long path without an error and adds no terminator, so a result that
        // fills the buffer may be incomplete: 256 bytes read into 256 means another try with 512.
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

std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

} // namespace

void setDataFolder(const std::string& folder) {
    std::string& f = dataFolderOverride();
    f = withSlash(folder);
}

std::string dataPath(const std::string& relative) {
    const std::string& over = dataFolderOverride();
    std::string folder = over.empty() ? executableFolder() : over;
    // Without this check the bare relative name would be looked up in the working directory.
    if (folder.empty()) return std::string();
    return folder + relative;
}

namespace {

bool isAbsolute(const char* value) {
    return value && value[0] == '/';
}

} // namespace

bool isRegularFile(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string userDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (isAbsolute(xdg)) return withSlash(xdg) + "kestro-blast/";
    const char* home = std::getenv("HOME");
    if (isAbsolute(home)) return withSlash(home) + ".local/share/kestro-blast/";
    return std::string();
}

bool folderRefusesWrites(const std::string& folder) {
    if (folder.empty()) return false;
    if (access(folder.c_str(), W_OK | X_OK) == 0) return false;
    return errno == EACCES || errno == EROFS || errno == EPERM;
}

bool makeFolders(const std::string& folder, FileError* error) {
    if (folder.empty() || folder[0] != '/') {
        setFileError(error, "creating the folder", folder, EINVAL);
        return false;
    }
    // Parents come first: "/a/b/" makes "/a", then "/a/b", and stops because that slash is the
    // last character. Without a trailing slash, npos makes substr() take the whole path in the
    // final round.
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            setFileError(error, "creating the folder", part, errno);
            return false;
        }
        if (end == std::string::npos || end + 1 >= folder.size()) break;
    }
    // EEXIST was accepted above even when a plain file has the name, so only this check proves
    // that the path is a folder.
    struct stat info;
    if (stat(folder.c_str(), &info) != 0) {
        setFileError(error, "creating the folder", folder, errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        setFileError(error, "creating the folder", folder, ENOTDIR);
        return false;
    }
    return true;
}

ScoreLocation scoreLocation() {
    ScoreLocation where;
    const std::string beside = dataPath("score.dat");
    if (beside.empty()) return where;
    const std::string gameFolder =
        beside.substr(0, beside.size() - std::string("score.dat").size());
    const bool installed = isRegularFile(gameFolder + kInstallMarker);
    if (!installed && !folderRefusesWrites(gameFolder)) {
        where.path = beside;
        return where;
    }
    where.userFolder = userDataFolder();
    // With no user folder, path stays empty although startingScores is still set, so the two must
    // be tested separately.
    if (!where.userFolder.empty()) where.path = where.userFolder + "score.dat";
    where.startingScores = beside;
    return where;
}
