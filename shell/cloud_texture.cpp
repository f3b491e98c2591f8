/*
 * Computes the cloud picture in ordinary memory and then hands it to OpenGL as a texture. Each
 * noise octave is made and blurred in a scratch buffer and added to the image; the fade, the
 * contrast and the fold then work on the finished sum, in that order. Game::prepareCloudImage can
 * run ahead of the upload, and Game::buildCloudTexture calls it if no image is waiting. The image
 * buffer belongs to Game between the two calls and is freed once uploaded.
 */
#include "shell/cloud_texture.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/character.h"
#include "core/game.h"

namespace {

constexpr int kRowBytes = kCloudSize * 4;

inline int clampLow(int v) {
    return v < 0 ? 0 : v;
}
// With clampLow it keeps a blur window inside the image: at x = 250 and r = 8 the right end 258
// becomes 255.
inline int clampHigh(int v) {
    return v > kCloudSize - 1 ? kCloudSize - 1 : v;
}

} // namespace

// blockSize must divide kCloudSize, or the last blocks would be painted past the end of a row and
// of the image.
void fillNoiseBlocks(unsigned char* image, int blockSize) {
    for (int bx = 0; bx < kCloudSize; bx += blockSize) {
        for (int by = 0; by < kCloudSize; by += blockSize) {
            // Drawn once per block and in this loop order; swapping the loops would give another
            // picture from the same random sequence.
            const int r = rand16();
            // r = 32768 gives 0.5 * 128 = 64.
            const auto alpha = static_cast<unsigned char>(toInt(r / 65536.0f * 128.0f));
            for (int y = by; y < by + blockSize; ++y) {
                unsigned char* pixel = image + y * kRowBytes + bx * 4;
                for (int x = 0; x < blockSize; ++x, pixel += 4) {
                    pixel[0] = pixel[1] = pixel[2] = 255;
                    pixel[3] = alpha;
                }
            }
        }
    }
}

// Running sums over the integer image: a row pass, then a column pass over the
// row sums that walks the rows in order with one running sum per column, so
// both passes read memory in sequence. The sums are exact, so the averages
// equal the direct definition.
void boxBlur(unsigned char* image, int r) {
    // The row sums need a buffer of ints: they outgrow a byte, and the column pass overwrites the
    // image while it still needs them.
    std::vector<int> rowSums(kCloudBytes);
    for (int y = 0; y < kCloudSize; ++y) {
        const unsigned char* row = image + y * kRowBytes;
        int* sums = rowSums.data() + y * kRowBytes;
        for (int ch = 0; ch < 4; ++ch) {
            int sum = 0;
            // The window of x = 0 reaches from pixel 0 to r, as nothing lies to its left.
            for (int x = 0; x <= clampHigh(r); ++x)
                sum += row[x * 4 + ch];
            for (int x = 0; x < kCloudSize; ++x) {
                // Stored before the window slides on. With r = 1, x = 0 stores pixels 0 and 1;
                // then pixel 2 enters and none leaves, so x = 1 stores pixels 0 to 2.
                sums[x * 4 + ch] = sum;
                const int enter = x + r + 1;
                const int leave = x - r;
                if (enter < kCloudSize) sum += row[enter * 4 + ch];
                if (leave >= 0) sum -= row[leave * 4 + ch];
            }
        }
    }
    int columnSums[kRowBytes] = {};
    int widths[kRowBytes];
    for (int column = 0; column < kRowBytes; ++column) {
        const int x = column / 4;
        // Counts the pixels really inside the image: with r = 1 that is 2 at the edge and 3
        // further in. The four channels of a pixel share one width.
        widths[column] = clampHigh(x + r) - clampLow(x - r) + 1;
    }
    for (int y = 0; y <= clampHigh(r); ++y)
        for (int column = 0; column < kRowBytes; ++column)
            columnSums[column] += rowSums[y * kRowBytes + column];
    for (int y = 0; y < kCloudSize; ++y) {
        // Width times height is the number of pixels summed; for r = 8 it is at most 17 * 17 =
        // 289.
        const int height = clampHigh(y + r) - clampLow(y - r) + 1;
        unsigned char* out = image + y * kRowBytes;
        // The quotient in double precision truncates to the integer one: both
        // operands are exact, and a quotient short of the next integer by at
        // least 1 / 289 never rounds up to it.
        for (int column = 0; column < kRowBytes; ++column)
            out[column] = static_cast<unsigned char>(static_cast<double>(columnSums[column]) /
                                                     static_cast<double>(widths[column] * height));
        const int enter = y + r + 1;
        const int leave = y - r;
        if (enter < kCloudSize) {
            const int* add = rowSums.data() + enter * kRowBytes;
            for (int column = 0; column < kRowBytes; ++column)
                columnSums[column] += add[column];
        }
        if (leave >= 0) {
            const int* remove = rowSums.data() + leave * kRowBytes;
            for (int column = 0; column < kRowBytes; ++column)
                columnSums[column] -= remove[column];
        }
    }
}

void addScaled(unsigned char* destination, const unsigned char* source, float w) {
    for (int i = 0; i < kCloudBytes; ++i) {
        const float product = w * static_cast<float>(source[i]);
        // The colour bytes are added like the alpha. The cap comes before the narrowing to a byte,
        // which would otherwise wrap bright sums round to dark ones.
        const float sum = static_cast<float>(destination[i]) + product;
        destination[i] = static_cast<unsigned char>(toInt(std::min(255.0f, sum)));
    }
}

void applyVignette(unsigned char* image) {
    for (int y = 0; y < kCloudSize; ++y) {
        for (int x = 0; x < kCloudSize; ++x) {
            const int dx = 128 - x;
            const int dy = 128 - y;
            const float dist = std::sqrt(static_cast<float>(dx * dx + dy * dy));
            // The cube keeps the middle nearly untouched: at 89.6 pixels h is 0.5 and 0.875 of the
            // alpha stays. The limit of 1 stops keep from going negative in the corners.
            const float h = std::min(dist / 179.2f, 1.0f);
            const float keep = 1.0f - h * h * h;
            unsigned char& alpha = image[y * kRowBytes + x * 4 + 3];
            alpha = static_cast<unsigned char>(toInt(static_cast<float>(alpha) * keep));
        }
    }
}

int contrastAlpha(int alpha) {
    // The logarithm of 0 is minus infinity, so 0 is answered before it is taken.
    if (alpha == 0) return 0;
    // Alpha 100 gives about 46 * 4.605 - 200 = 11.8, times 5 is 59.
    float v = 46.0f * std::log(static_cast<float>(alpha)) - 200.0f;
    v = 5.0f * std::max(v, 0.0f);
    return toInt(std::min(v, 255.0f));
}

void applyContrast(unsigned char* image) {
    // A table needs 256 logarithms instead of one for each of the 65536 pixels.
    unsigned char table[256];
    for (int a = 0; a < 256; ++a)
        table[a] = static_cast<unsigned char>(contrastAlpha(a));
    for (int i = 3; i < kCloudBytes; i += 4)
        image[i] = table[image[i]];
}

void foldHalfTile(unsigned char* image, unsigned char* scratch) {
    const int half = kCloudSize / 2;
    for (int y = 0; y < kCloudSize; ++y) {
        for (int x = 0; x < kCloudSize; ++x) {
            const int sx = (x + half) % kCloudSize;
            const int sy = (y + half) % kCloudSize;
            // The whole shifted copy is made before any adding, since the addition changes the
            // image it is copied from. Pixel 200 takes from (200 + 128) % 256 = 72.
            std::memcpy(scratch + y * kRowBytes + x * 4, image + sy * kRowBytes + sx * 4, 4);
        }
    }
    addScaled(image, scratch, 1.0f);
}

void generateCloudImage(unsigned char* image, unsigned char* scratch) {
    std::memset(image, 0, kCloudBytes);
    float w = 0.65f;
    // Block sizes 8, 4, 2 and 1 get the weights 0.65, 0.39, 0.234 and about 0.14, so the coarse
    // shapes dominate. The blur radius equals the block size.
    for (int n = 3; n >= 0; --n) {
        const int blockSize = 1 << n;
        fillNoiseBlocks(scratch, blockSize);
        boxBlur(scratch, blockSize);
        addScaled(image, scratch, w);
        w = w * 0.6f;
    }
    // Fading first lets the contrast step cut the weakened border to 0. The fold comes last,
    // laying each copy's middle over the other's faded border.
    applyVignette(image);
    applyContrast(image);
    foldHalfTile(image, scratch);
}

void Game::prepareCloudImage() {
    if (!cloudImage) cloudImage = new unsigned char[kCloudBytes];
    std::vector<unsigned char> scratch(kCloudBytes);
    generateCloudImage(cloudImage, scratch.data());
}

void Game::buildCloudTexture() {
    if (!cloudImage) prepareCloudImage();

    // The rows lie one after another without padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLuint name = 0;
    glGenTextures(1, &name);
    cloudTexture = name;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kCloudSize, kCloudSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 cloudImage);
    delete[] cloudImage; // GL keeps its own copy
    // A later build then makes a fresh image instead of using freed memory.
    cloudImage = nullptr;
    // Wrap modes stay at repeat: the cloud layer tiles the texture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The default filter for shrinking expects mipmaps; with only level 0 uploaded, the texture
    // would be incomplete without this line.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}
