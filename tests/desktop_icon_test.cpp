// The desktop icons that make-icons writes: the 32 x 32 one is the window
// icon pixel for pixel; the others are the same design drawn at their size.
#include <png.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resources/icon.h"

namespace fs = std::filesystem;

namespace {

const uint32_t kLine = 0xFFE6F0FFu;
const uint32_t kGround = 0xFF101420u;

// 0xFFRRGGBB pixels of a PNG file, rows top to bottom; empty on failure.
std::vector<uint32_t> readPng(const std::string& path, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    std::vector<uint32_t> out(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = 0xFF000000u | rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
    return out;
}

// How much of a pixel the line colour covers (0 ground .. 1 line), from the
// green channel's mix.
double cover(uint32_t pixel) {
    const double ground = kGround >> 8 & 0xFF, line = kLine >> 8 & 0xFF;
    return ((pixel >> 8 & 0xFF) - ground) / (line - ground);
}

double lineCoverage(const std::vector<uint32_t>& pixels) {
    double sum = 0;
    for (uint32_t p : pixels)
        sum += cover(p);
    return sum / static_cast<double>(pixels.size());
}

struct IconFolder {
    std::string root;
    IconFolder() {
        std::string pattern = "/tmp/kestro-icons-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        root = pattern;
    }
    ~IconFolder() { fs::remove_all(root); }
    std::string file(int size) const {
        const std::string n = std::to_string(size);
        return root + "/" + n + "x" + n + "/apps/kestro-blast.png";
    }
};

} // namespace

TEST(DesktopIcons, EverySizeIsTheWindowIconDesignDrawnAtThatSize) {
    IconFolder icons;
    const std::string tool = std::string(KESTRO_BUILD_DIR) + "/make-icons";
    ASSERT_EQ(std::system((tool + " " + icons.root + " 16 32 48 64 128 256").c_str()), 0);

    int width = 0, height = 0;
    const std::vector<uint32_t> small = readPng(icons.file(32), width, height);
    ASSERT_EQ(width, kIconSize);
    ASSERT_EQ(height, kIconSize);
    EXPECT_EQ(small, std::vector<uint32_t>(iconPixels(), iconPixels() + kIconSize * kIconSize))
        << "the 32 x 32 desktop icon must be the window icon";
    const double smallCoverage = lineCoverage(small);

    for (int size : {16, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const std::vector<uint32_t> p = readPng(icons.file(size), width, height);
        ASSERT_EQ(width, size);
        ASSERT_EQ(height, size);
        auto at = [&](int row, int column) { return p[row * size + column]; };
        EXPECT_EQ(at(0, 0), kGround);
        EXPECT_EQ(at(size - 1, size - 1), kGround);
        // Nose above the centre and tail below it, where the 32 x 32 has them.
        EXPECT_GT(cover(at(6 * size / 32, size / 2)), 0.5);
        EXPECT_GT(cover(at(28 * size / 32, size / 2)), 0.5);
        for (int row = 0; row < size; ++row)
            for (int column = 0; column < size / 2; ++column)
                ASSERT_EQ(at(row, column), at(row, size - 1 - column)) << row << "," << column;
        // Same share of line colour, so the design is scaled, not cropped or padded.
        EXPECT_NEAR(lineCoverage(p), smallCoverage, 0.03);
        if (size % kIconSize == 0) {
            // Drawn afresh: not the 32 x 32 pixels blown up.
            const int k = size / kIconSize;
            int differing = 0;
            for (int row = 0; row < size; ++row)
                for (int column = 0; column < size; ++column)
                    differing += at(row, column) != small[(row / k) * kIconSize + column / k];
            EXPECT_GT(differing, size) << "looks like an enlarged 32 x 32 icon";
        }
    }
}
