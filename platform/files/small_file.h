// Reading a small data file (a replay) whole into a buffer the caller owns.
#pragma once

#include <cstddef>
#include <string>

enum class SmallFileRead { Read, Missing, NotAFile, TooLarge, Unreadable };

// Reads up to `capacity` bytes; a longer file is TooLarge. Only a regular
// file is opened (a FIFO would wait for a writer for ever).
SmallFileRead readSmallFile(const std::string& path, unsigned char* buffer, std::size_t capacity,
                            std::size_t& size);
// "does not exist", "is not a regular file", ... for a message.
const char* describeSmallFileRead(SmallFileRead result);
