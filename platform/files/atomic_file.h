// Saving small files so that a crash or a full disk mid-write never leaves
// one torn: the new bytes go to a temporary file beside it, path.<pid>.tmp,
// which is flushed to the disk and then put in place in one step.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Why a file operation failed, for the player: the errno of the failing
// call, what was done ("writing") and to which path. code 0: nothing failed.
struct FileError {
    int code = 0;
    std::string doing;
    std::string path;
    // "writing /a/score.dat.12.tmp: No space left on device"; only the
    // reason when `saving` is the path itself.
    std::string text(const std::string& saving = "") const;
};
// Fills `error` (when given) from the call that failed with `code`.
void setFileError(FileError* error, const char* doing, const std::string& path, int code);

// Returns whether the file now holds `bytes`. On failure the old file is
// untouched and no temporary file is left behind. Temporary files of earlier
// saves of the same path whose process is gone are removed first.
bool replaceFileAtomically(const std::string& path, std::string_view bytes,
                           FileError* error = nullptr);

// For a file that several processes merge into (score.dat). `merge` is given
// what a file of `path` holds (nothing when there is none) and returns the
// bytes to save: everything it was given so far, merged with what the
// process holds itself. It must give the same bytes again for anything
// already merged, so that saving cannot lose what another process saved:
//
// the file read for the merge and the new file are swapped in one step
// (renameat2 RENAME_EXCHANGE), and the file swapped out is merged once more.
// When that changes the bytes, another process replaced the file since it
// was read (it took over a lock this one held too long, say): the newer file
// stays on the disk, as path.<pid>.newer.tmp, until the save has put a file
// holding it in place. Temporary files of saves that never finished (their
// process gone, or older than `staleAfterMs`) are merged the same way and
// removed once the save is done. Returns whether the file was saved.
using MergeIntoFile = std::function<std::string(std::optional<std::string_view> onDisk)>;
bool mergeIntoFile(const std::string& path, const MergeIntoFile& merge, int staleAfterMs,
                   FileError* error = nullptr);

// The temporary files beside `path` that saves of it left behind: named
// path.<pid>.tmp or path.<pid>.newer.tmp, regular files, whose process is
// gone, is this one (no save of it is running now), or that are older than
// `olderThanMs` (the process id may since belong to another program).
std::vector<std::string> staleTemporaryFiles(const std::string& path, int olderThanMs);
