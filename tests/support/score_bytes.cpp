/*
 * Builds score file contents byte by byte, independent of the host's byte order, and writes, reads
 * and lists files for comparison.
 */
#include "support/score_bytes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

Bytes littleEndian(std::initializer_list<int32_t> values) {
    Bytes out;
    // The unsigned cast makes the shifts well defined for negatives: -2 gives FE FF FF FF.
    for (int32_t v : values)
        for (int b = 0; b < 4; ++b)
            out.push_back(static_cast<uint32_t>(v) >> (8 * b) & 0xFF);
    return out;
}

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::optional<Bytes> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename());
    // Directory iteration has no specified order, so sorting makes lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}
