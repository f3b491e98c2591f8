// Replacing a small file so that a crash or a full disk mid-write never
// leaves it torn: the new bytes go to a temporary file beside it, which is
// flushed to the disk and then renamed over the old one.
#pragma once

#include <string>
#include <string_view>

// Returns whether the file now holds `bytes`. On failure the old file is
// untouched and no temporary file is left behind.
bool replaceFileAtomically(const std::string& path, std::string_view bytes);
