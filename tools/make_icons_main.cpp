// Renders the window icon's design as the desktop icons:
// <folder>/<N>x<N>/apps/kestro-blast.png for the hicolor theme, each drawn
// afresh at its size: the 32 x 32 one is the window icon itself, the others
// are smoothed with 4 x 4 samples per pixel.
// Usage: make-icons <folder> [size...]   (default sizes 16 32 48 64 128 256)
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "resources/icon.h"
#include "tools/png_file.h"

namespace {

bool makeFolder(const std::string& path) {
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

// The icon's ARGB words as RGB bytes, rows top-down.
bool writePng(const std::string& path, int size, const std::vector<uint32_t>& pixels) {
    std::vector<unsigned char> rgb(pixels.size() * 3);
    for (size_t k = 0; k < pixels.size(); ++k) {
        rgb[k * 3 + 0] = static_cast<unsigned char>(pixels[k] >> 16);
        rgb[k * 3 + 1] = static_cast<unsigned char>(pixels[k] >> 8);
        rgb[k * 3 + 2] = static_cast<unsigned char>(pixels[k]);
    }
    return writeRgbPng(path, size, size, rgb.data());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [size...]\n", argv[0]);
        return 2;
    }
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        long size = std::strtol(argv[i], &end, 10);
        if (*end != '\0' || size < 8 || size > 1024) {
            std::fprintf(stderr, "%s: size %s is not between 8 and 1024\n", argv[0], argv[i]);
            return 2;
        }
        sizes.push_back(static_cast<int>(size));
    }
    if (sizes.empty()) sizes = {16, 32, 48, 64, 128, 256};

    const std::string root = argv[1];
    if (!makeFolder(root)) {
        std::perror(root.c_str());
        return 1;
    }
    for (int size : sizes) {
        const std::string theme = root + "/" + std::to_string(size) + "x" + std::to_string(size);
        const std::string path = theme + "/apps/kestro-blast.png";
        std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
        // The 32 x 32 icon is the window icon itself; the others are smoothed.
        renderIcon(size, pixels.data(), size == kIconSize ? 1 : 4);
        if (!makeFolder(theme) || !makeFolder(theme + "/apps") || !writePng(path, size, pixels)) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
            return 1;
        }
    }
    return 0;
}
