// Where a path that may be a symbolic link leads: a file that is replaced by
// a rename (platform/files/atomic_file.h) must be replaced at the link's end, or
// the rename would put a plain file in the link's place and leave the file
// it led to stale.
#pragma once

#include <string>

// `path` with every symbolic link at its end followed (a relative link is
// read from the link's own folder); `path` itself when it is no link. A link
// to a file not there yet gives that file's path. A loop of links gives the
// link it stopped at; opening `path` fails then (ELOOP), so a caller that
// reads the file before it writes never gets that far.
std::string followSymbolicLinks(const std::string& path);
