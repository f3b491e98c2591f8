// An offscreen desktop OpenGL (compatibility profile) context on Mesa's
// surfaceless EGL platform, for tests, benchmarks and the headless runner.
// The drawable is a 640 x 480 RGBA pbuffer (or, where the driver offers no
// pbuffer, a framebuffer object of the same size), so glReadPixels works.
#pragma once

#include <cstdint>
#include <string>

class HeadlessGl {
  public:
    // Creates the display, context and drawable and makes them current on the
    // calling thread. Returns false and fills `error` when EGL cannot be had.
    bool create(int width, int height, std::string& error);
    bool makeCurrent();
    void destroy();
    bool valid() const { return context != nullptr; }
    int width() const { return drawableWidth; }
    int height() const { return drawableHeight; }
    // Finishes pending drawing (the pbuffer has no back buffer to swap).
    void swap();
    // RGBA of one pixel, origin at the lower left as in glViewport.
    void readPixel(int x, int y, uint8_t rgba[4]);
    // The whole drawable, rows bottom-up, 4 bytes per pixel; `out` must hold
    // width() * height() * 4 bytes.
    void readAll(uint8_t* out);

    HeadlessGl() = default;
    ~HeadlessGl() { destroy(); }
    HeadlessGl(const HeadlessGl&) = delete;
    HeadlessGl& operator=(const HeadlessGl&) = delete;

  private:
    void* display = nullptr;
    void* context = nullptr;
    void* surface = nullptr;
    unsigned int framebuffer = 0;
    unsigned int colourBuffer = 0;
    int drawableWidth = 0;
    int drawableHeight = 0;
};

// The one process-wide context, created on first use (at the size given
// then, 640 x 480 unless told) and made current. Returns nullptr (with the
// reason in `error`) when EGL is missing.
HeadlessGl* sharedHeadlessGl(std::string* error = nullptr, int width = 640, int height = 480);
