// score.dat contents for the score tests: four little-endian 32-bit values.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

Bytes littleEndian(std::initializer_list<int32_t> values);
void writeFile(const std::string& path, const Bytes& bytes);
// The file's bytes, or nothing when it cannot be opened.
std::optional<Bytes> readFile(const std::string& path);
// The names in a folder, sorted.
std::vector<std::string> entries(const std::string& folder);
