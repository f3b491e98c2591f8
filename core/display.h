// Where the 640 x 480 picture lands in the window: the largest centred 4:3
// rectangle that fits, black bars elsewhere. The drawing code works in the
// picture's own 640 x 480 pixels and sets every viewport, point size and
// line width through this module, so that at scale 1 GL receives exactly the
// numbers the picture was made with, and at any other size the lines, points
// and polygons are drawn at the window's own resolution.
//
// The picture can instead be drawn into an offscreen target of N x 640 x 480
// and scaled to the window once per frame, for renderers whose cost grows
// with every pixel filled (software rasterisers).
#pragma once

// In window pixels, origin at the lower left as glViewport.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

// The largest 4:3 rectangle inside a window of that size, centred (an odd
// leftover pixel goes to the right or top bar); at least 1 x 1.
PixelRect letterbox(int windowWidth, int windowHeight);

// A rectangle of the 640 x 480 picture mapped into `picture`: each edge
// lands on the nearest pixel, so neighbouring rectangles stay adjacent.
PixelRect mapToPicture(const PixelRect& picture, int x, int y, int width, int height);

// Whether GL_RENDERER names one of Mesa's software rasterisers.
bool isSoftwareRenderer(const char* glRenderer);
// The offscreen factor for a render_scale setting (-1 auto, 0 native, 1..3):
// auto draws a software renderer's picture at 640 x 480 and scales it to the
// window, since its cost grows with every pixel filled; anything else is
// drawn at the window's resolution.
int offscreenFactorFor(int renderScale, const char* glRenderer);

class DisplayTransform {
  public:
    void setWindowSize(int width, int height); // pixels, each at least 1
    // 0 draws at the window's own resolution; N >= 1 draws into an offscreen
    // N x 640 x 480 target that the end of the frame scales into the window
    // (unless the picture is that size already: then it is drawn directly,
    // which gives the same pixels).
    void setOffscreenFactor(int factor);

    int windowWidth() const { return window.width; }
    int windowHeight() const { return window.height; }
    int offscreenFactor() const { return factor; }
    bool drawsOffscreen() const;
    // The picture's place in the window.
    PixelRect picture() const { return letterbox(window.width, window.height); }
    // The rectangle drawn into this frame (the offscreen target's, or the
    // window's picture) and its pixels per 640 x 480 pixel.
    PixelRect target() const;
    float scale() const;

    // Start of a frame: the whole window black, drawing confined to the
    // picture (or the offscreen target bound and cleared).
    void beginFrame();
    // Before the buffer swap: the offscreen picture scaled into the window.
    // The window's framebuffer is bound again afterwards.
    void endFrame();

    // The three GL state calls the drawing code makes, in picture pixels.
    void viewport(int x, int y, int width, int height) const;
    void pointSize(float pixels) const;
    // Every line width goes through here, so that a platform without wide
    // lines can emulate them in this one place.
    void lineWidth(float pixels) const;

  private:
    void ensureOffscreenTarget();
    void releaseOffscreenTarget();

    PixelRect window{0, 0, 640, 480};
    int factor = 0;
    bool scissored = false;   // the scissor test keeps drawing off the bars
    unsigned framebuffer = 0; // offscreen target, 0 until first needed
    unsigned colourBuffer = 0;
    int targetFactor = 0;      // the factor the target was made for
    int windowFramebuffer = 0; // bound when the frame began
};

// The one transform the game draws through.
DisplayTransform& display();

// The GL state the game starts from, once its context exists: the picture's
// viewport, an opaque black clear colour, additive blending, a cleared window.
void setStartGlState();
