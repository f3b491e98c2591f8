/*
 * Checks the cloud image stage by stage (noise blocks, blur, weighted sum, contrast, vignette),
 * then as a whole, and last as an uploaded GL texture. The stages work in place on one RGBA byte
 * buffer of kCloudBytes, with alpha in every fourth byte. The noise comes from sharedRandom, so a
 * test that predicts pixels or draws has to call seedForTest before each run it compares.
 */
#include <GL/gl.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/character.h"
#include "core/game.h"
#include "shell/cloud_texture.h"
#include "support/gl_context.h"
#include "support/test_game.h"

namespace {

using Image = std::vector<unsigned char>;

// Zeroed because addScaled adds to what the destination already holds.
Image blankImage() {
    return Image(kCloudBytes, 0);
}

// The blur as defined: the integer average over the pixels within r that lie
// inside the image, from a copy of the input.
void directBoxBlur(unsigned char* image, int r) {
    // Neighbours are read from the copy; reading the image itself would mix pixels already
    // averaged into later sums.
    const Image copy(image, image + kCloudBytes);
    for (int y = 0; y < kCloudSize; ++y)
        for (int x = 0; x < kCloudSize; ++x)
            for (int ch = 0; ch < 4; ++ch) {
                int sum = 0, count = 0;
                for (int j = -r; j <= r; ++j)
                    for (int i = -r; i <= r; ++i) {
                        const int sx = x + i, sy = y + j;
                        // Neighbours outside the image are left out of both sum and count, so a
                        // corner pixel with r = 1 divides by 4, not 9.
                        if (sx < 0 || sy < 0 || sx >= kCloudSize || sy >= kCloudSize) continue;
                        sum += copy[(sy * kCloudSize + sx) * 4 + ch];
                        ++count;
                    }
                // Integer division drops the fraction: a sum of 7 over 4 pixels gives 1.
                image[(y * kCloudSize + x) * 4 + ch] = static_cast<unsigned char>(sum / count);
            }
}

uint64_t fnv1a(const Image& image) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char b : image)
        hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

// Restarts the shared sequence, whose first rand16 is then 17898. It changes global state, so a
// generator position needed later must be copied first.
void seedForTest() {
    reseedRandom(123456789u, 362436069u, 521288629u, 88675123u);
}

class CloudTextureUpload : public GlTest {
  protected:
    // The bound texture's pixels, and the image the test seed generates.
    static Image uploadedImage() {
        // Reads whatever is bound to GL_TEXTURE_2D, so the game's texture must still be bound when
        // this is called.
        Image uploaded(kCloudBytes);
        // Without row padding the result has the same byte layout as the generated image and the
        // two compare directly.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, uploaded.data());
        return uploaded;
    }
    static Image imageFromTestSeed() {
        seedForTest();
        Image expected = blankImage(), scratch = blankImage();
        generateCloudImage(expected.data(), scratch.data());
        return expected;
    }
};

} // namespace

TEST(CloudTexture, ContrastMakesThinSharpClouds) {
    // The table pins both ends of the curve: 77 still gives 0 while 78 jumps to 2, and 235 is the
    // first listed value to reach 255.
    const struct {
        int alpha, expected;
    } cases[] = {{0, 0},     {1, 0},     {77, 0},    {78, 2},    {100, 59},
                 {128, 115}, {200, 218}, {234, 254}, {235, 255}, {255, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(contrastAlpha(c.alpha), c.expected) << c.alpha;

    Image image = blankImage();
    image[3] = 100;
    image[4] = 100; // a colour byte: untouched
    image[7] = 200;
    applyContrast(image.data());
    EXPECT_EQ(image[3], 59);
    EXPECT_EQ(image[4], 100);
    EXPECT_EQ(image[7], 218);
}

TEST(CloudTexture, AddScaledRoundsInSinglePrecisionAndSaturates) {
    // The sum is truncated and then capped: 0.65 * 255 = 165.75 gives 165, and 200 + 100 stays at
    // 255 instead of wrapping to 44.
    const struct {
        int destination, source;
        float w;
        int expected;
    } cases[] = {
        {0, 20, 0.65f, 13},    // 0.65f * 20 is a tie that rounds up to 13 in floats
        {0, 255, 0.65f, 165},  //
        {10, 3, 0.39f, 11},    // 1.17 truncated
        {200, 100, 1.0f, 255}, // saturates
        {255, 255, 1.0f, 255},
    };
    for (const auto& c : cases) {
        Image destination(kCloudBytes, static_cast<unsigned char>(c.destination));
        const Image source(kCloudBytes, static_cast<unsigned char>(c.source));
        addScaled(destination.data(), source.data(), c.w);
        EXPECT_EQ(destination[0], c.expected) << c.destination << " + " << c.w << " * " << c.source;
        EXPECT_EQ(destination[kCloudBytes - 1], c.expected);
    }
}

TEST(CloudTexture, FastBlurEqualsTheDefinition) {
    // This state must not be zero, since shifts and exclusive ors would then keep it at zero and
    // the image would be flat.
    uint32_t state = 2463534242u; // a generator of the test's own
    // Radius 0 must leave the image as it is; 4 and 8 are also the radii the octave test below
    // uses.
    for (int r : {0, 1, 2, 3, 4, 8}) {
        Image image(kCloudBytes);
        for (unsigned char& b : image) {
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            b = static_cast<unsigned char>(state >> 24);
        }
        // Both blurs overwrite their input, so the copy is taken before either runs.
        Image expected = image;
        directBoxBlur(expected.data(), r);
        boxBlur(image.data(), r);
        ASSERT_EQ(image, expected) << "radius " << r;
    }
}

TEST(CloudTexture, NoiseBlocksAreWhiteWithAlphaBelow128) {
    seedForTest();
    Image image = blankImage();
    fillNoiseBlocks(image.data(), 8);
    seedForTest();
    // Repeats the conversion by hand: 17898 / 65536 * 128 = 34.96, truncated to 34. The largest
    // draw, 65535, gives 127, hence the limit below 128.
    const int firstAlpha = rand16() / 65536.0f * 128.0f;
    // The second draw belongs to the block below the first, not the one beside it, so this also
    // fixes the order of filling.
    const int secondAlpha = rand16() / 65536.0f * 128.0f; // block column 0, block row 8
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const unsigned char* p = &image[(y * kCloudSize + x) * 4];
            // A byte cannot exceed 255, so this sum is reached only when all three colours are
            // 255.
            EXPECT_EQ(p[0] + p[1] + p[2], 3 * 255);
            EXPECT_EQ(p[3], firstAlpha);
            EXPECT_EQ(image[((y + 8) * kCloudSize + x) * 4 + 3], secondAlpha);
        }
    }
    for (size_t i = 3; i < image.size(); i += 4) {
        ASSERT_LT(image[i], 128);
    }
}

TEST(CloudTexture, ColourIsWhiteEverywhereFromTheSecondOctaveOn) {
    seedForTest();
    Image image = blankImage(), scratch = blankImage();
    float w = 0.65f;
    // White noise stays white when blurred. The first pass adds 0.65 * 255, truncated to 165; the
    // second adds 0.39 * 255 = 99.45, which passes 255 and saturates.
    for (int n = 3; n >= 2; --n) {
        fillNoiseBlocks(scratch.data(), 1 << n);
        boxBlur(scratch.data(), 1 << n);
        addScaled(image.data(), scratch.data(), w);
        w *= 0.6f;
        if (n == 3) {
            EXPECT_EQ(image[0], 165); // one octave is not enough
        }
    }
    for (size_t i = 0; i < image.size(); ++i) {
        if (i % 4 != 3) {
            ASSERT_EQ(image[i], 255) << i;
        }
    }
}

TEST(CloudTexture, VignetteFadesToNothingBeyond179Pixels) {
    Image image = blankImage();
    for (size_t i = 3; i < image.size(); i += 4)
        image[i] = 200;
    applyVignette(image.data());
    auto alpha = [&](int x, int y) { return image[(y * kCloudSize + x) * 4 + 3]; };
    EXPECT_EQ(alpha(128, 128), 200);
    EXPECT_EQ(alpha(0, 0), 0); // 181 pixels out
    // 127 pixels out on both axes is a distance of 179.6, just beyond the 179.2 where alpha
    // reaches zero.
    EXPECT_EQ(alpha(255, 255), 0);
    EXPECT_EQ(alpha(0, 128), 127); // h = 128 / 179.2: 200 * (1 - h^3) = 127.1, truncated
    EXPECT_GT(alpha(128, 64), alpha(128, 0));
}

TEST(CloudTexture, WholeImageIsReproducibleAndUsesExactly87040Draws) {
    seedForTest();
    Image image = blankImage(), scratch = blankImage();
    generateCloudImage(image.data(), scratch.data());
    // Copied now because the next seedForTest overwrites the shared generator.
    const XorShift128 after = sharedRandom;

    seedForTest();
    // One draw per block on a 256-pixel square, for blocks of 8, 4, 2 and 1 pixels: 1024 + 4096 +
    // 16384 + 65536 = 87040.
    for (int i = 0; i < 87040; ++i)
        rand16();
    EXPECT_EQ(after.x, sharedRandom.x);
    EXPECT_EQ(after.w, sharedRandom.w);

    for (size_t i = 0; i < image.size(); ++i) {
        if (i % 4 != 3) {
            ASSERT_EQ(image[i], 255) << i;
        }
    }
    // Half-tile fold: the faded corners are covered by the other copy's centre.
    EXPECT_EQ(image[3], image[(128 * kCloudSize + 128) * 4 + 3]);

    // Fixed for this seed: any change to the arithmetic, its precision or the
    // order of draws changes the clouds of every run.
    EXPECT_EQ(fnv1a(image), 0xe616372fd9ad73a5ull);
}

TEST_F(CloudTextureUpload, UploadsTheImageAsTheBoundRepeatingTexture) {
    TestGame testGame;
    seedForTest();
    // No image was prepared, so this call generates the pixels itself before uploading them.
    testGame.game->buildCloudTexture();
    ASSERT_NE(testGame.game->cloudTexture, 0u);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<unsigned>(bound), testGame.game->cloudTexture);

    GLint width = 0, magFilter = 0, minFilter = 0, wrapS = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    EXPECT_EQ(width, kCloudSize);
    EXPECT_EQ(magFilter, GL_LINEAR);
    // GL's default minifying filter needs mipmaps; GL_LINEAR samples level 0 alone.
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(wrapS, GL_REPEAT);

    const Image uploaded = uploadedImage();
    EXPECT_EQ(uploaded, imageFromTestSeed());
}

// The game makes the image on its builder thread: the set-up update then only
// uploads it, drawing no number, and the texture is the one the update would
// have made from the same place of the sequence.
TEST_F(CloudTextureUpload, APreparedImageIsUploadedWithoutDrawingAgain) {
    TestGame testGame;
    seedForTest();
    testGame.game->prepareCloudImage();
    const XorShift128 afterPrepare = sharedRandom;
    testGame.game->buildCloudTexture();
    EXPECT_EQ(sharedRandom.x, afterPrepare.x);
    EXPECT_EQ(sharedRandom.w, afterPrepare.w);
    EXPECT_EQ(testGame.game->cloudImage, nullptr) << "the pixels are kept after the upload";

    const Image uploaded = uploadedImage();
    EXPECT_EQ(uploaded, imageFromTestSeed());
    // imageFromTestSeed has reseeded and generated once more, so an equal x means that preparing
    // the image advanced the generator to the same place.
    EXPECT_EQ(sharedRandom.x, afterPrepare.x);
}
