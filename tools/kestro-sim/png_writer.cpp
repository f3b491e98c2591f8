/*
 * Saves the current GL read framebuffer as an RGB PNG, dropping alpha; a GL context must be
 * current.
 */
#include "tools/kestro-sim/png_writer.h"

#include <GL/gl.h>

#include <vector>

#include "tools/png_file.h"

bool writeFramebufferPng(const std::string& path, int width, int height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    // Packs rows without padding, as the indexing below assumes. The setting stays in force
    // afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run bottom-up; PNG rows top-down.
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        // At height 480, output row 0 comes from GL row 479.
        const unsigned char* src = &pixels[static_cast<size_t>(height - 1 - y) * width * 4];
        unsigned char* dst = &rgb[static_cast<size_t>(y) * width * 3];
        for (int x = 0; x < width; ++x) {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    return writeRgbPng(path, width, height, rgb.data());
}
