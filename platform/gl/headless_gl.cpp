/*
 * Sets up an EGL display, a context and something to draw into, then reads pixels back from it.
 * create() works on local handles and stores them in the members once the context is current;
 * destroy() undoes whatever the members hold. A framebuffer of 0 means the pbuffer is the target,
 * and makeCurrent() and destroy() choose their steps by it. Drawing and reading need the context
 * current on the calling thread, which sharedHeadlessGl() sees to on each successful call.
 */
#include "platform/gl/headless_gl.h"

#include <cstdio>
#include <cstdlib>

#define EGL_EGLEXT_PROTOTYPES
#include <EGL/egl.h>
#include <EGL/eglext.h>
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// Call this straight after the failing call and before any cleanup: eglGetError reports on the
// latest EGL call of the thread, so an eglTerminate in between would replace the code.
std::string eglErrorText(const char* what) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%s failed (EGL error 0x%04X)", what,
                  static_cast<unsigned>(eglGetError()));
    return buffer;
}

EGLDisplay openSurfacelessDisplay() {
    // The extension's entry point is looked up at run time and tried first; the EGL 1.5 core
    // function takes over when the lookup gives null or no display comes back.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay != nullptr) {
        EGLDisplay display =
            getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display != EGL_NO_DISPLAY) return display;
    }
    return eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

} // namespace

bool HeadlessGl::create(int width, int height, std::string& error) {
    // A second create() starts over, so the handles of the first are released before they are
    // overwritten.
    destroy();
    // Without a GPU Mesa falls back to its software rasteriser; asking for it
    // up front keeps the result the same on every machine.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // The last argument 0 keeps a value that is already in the environment.
    setenv("EGL_PLATFORM", "surfaceless", 0);

    EGLDisplay dpy = openSurfacelessDisplay();
    if (dpy == EGL_NO_DISPLAY) {
        error = eglErrorText("eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA)");
        return false;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(dpy, &major, &minor)) {
        error = eglErrorText("eglInitialize");
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = eglErrorText("eglBindAPI(EGL_OPENGL_API)");
        eglTerminate(dpy);
        return false;
    }

    const EGLint pbufferConfig[] = {EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_NONE};
    const EGLint anyConfig[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint found = 0;
    // eglChooseConfig also succeeds when nothing matches and then reports a count of 0, so both
    // the result and the count are tested.
    bool pbuffer = eglChooseConfig(dpy, pbufferConfig, &config, 1, &found) && found > 0;
    if (!pbuffer && !(eglChooseConfig(dpy, anyConfig, &config, 1, &found) && found > 0)) {
        error = eglErrorText("eglChooseConfig (desktop OpenGL)");
        eglTerminate(dpy);
        return false;
    }

    // The game draws with the fixed-function pipeline: a compatibility
    // profile context (any version Mesa gives).
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, contextAttributes);
    if (ctx == EGL_NO_CONTEXT) {
        error = eglErrorText("eglCreateContext (OpenGL compatibility profile)");
        eglTerminate(dpy);
        return false;
    }

    EGLSurface surf = EGL_NO_SURFACE;
    if (pbuffer) {
        const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        // If this fails, surf is EGL_NO_SURFACE, the same as with no pbuffer config, and the
        // framebuffer object below is used instead.
        surf = eglCreatePbufferSurface(dpy, config, surfaceAttributes);
    }
    if (!eglMakeCurrent(dpy, surf, surf, ctx)) {
        error = eglErrorText("eglMakeCurrent");
        if (surf != EGL_NO_SURFACE) eglDestroySurface(dpy, surf);
        eglDestroyContext(dpy, ctx);
        eglTerminate(dpy);
        return false;
    }
    // The failures above release their local handles themselves and leave valid() false. From here
    // on the members own everything, so a later failure can simply call destroy().
    display = dpy;
    context = ctx;
    surface = surf;
    drawableWidth = width;
    drawableHeight = height;

    if (surf == EGL_NO_SURFACE) {
        // Surfaceless: render into a framebuffer object of the same size.
        glGenFramebuffers(1, &framebuffer);
        glGenRenderbuffers(1, &colourBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, colourBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        // Left bound after create(), so that drawing and glReadPixels go to this object: without a
        // surface there is no default framebuffer.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  colourBuffer);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            error = "no pbuffer and no complete framebuffer object";
            destroy();
            return false;
        }
    }
    // A context first made current without a surface starts with an empty viewport, so the size is
    // set here for both kinds of drawable.
    glViewport(0, 0, width, height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    return true;
}

bool HeadlessGl::makeCurrent() {
    if (context == nullptr) return false;
    if (!eglMakeCurrent(display, surface, surface, context)) return false;
    // Other code may have bound another framebuffer in this context; binding ours again sends
    // drawing back to the drawable.
    if (framebuffer != 0) glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    return true;
}

void HeadlessGl::destroy() {
    if (display == nullptr) return;
    // GL names can be deleted only while their context is current, so this comes before the
    // context is released.
    if (context != nullptr && framebuffer != 0) {
        eglMakeCurrent(display, surface, surface, context);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &colourBuffer);
    }
    // EGL puts off destroying a context or surface that is still current, so both are released
    // first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface != nullptr) eglDestroySurface(display, surface);
    if (context != nullptr) eglDestroyContext(display, context);
    eglTerminate(display);
    // With display null again, another destroy(), such as the destructor's after an explicit call,
    // returns at its first line.
    display = context = surface = nullptr;
    framebuffer = colourBuffer = 0;
    drawableWidth = drawableHeight = 0;
}

void HeadlessGl::swap() {
    if (context != nullptr) glFinish();
}

// Reads from whichever context and framebuffer are bound at the time; it does not call
// makeCurrent() itself.
void HeadlessGl::readPixel(int x, int y, uint8_t rgba[4]) {
    glFinish();
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void HeadlessGl::readAll(uint8_t* out) {
    glFinish();
    // Set again in case drawing code changed it: an alignment of 8 would pad a row of 3 pixels
    // from 12 to 16 bytes and write past the size promised for the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, drawableWidth, drawableHeight, GL_RGBA, GL_UNSIGNED_BYTE, out);
}

HeadlessGl* sharedHeadlessGl(std::string* error, int width, int height) {
    // Kept for the life of the process: tearing EGL down from a static
    // destructor races the driver's own exit handlers.
    static HeadlessGl* gl = new HeadlessGl;
    static bool tried = false;
    static std::string reason;
    // One attempt per process: after a failure later calls return null with the same reason, and
    // after a success their width and height are ignored.
    if (!tried) {
        tried = true;
        if (!gl->create(width, height, reason)) reason = "headless OpenGL unavailable: " + reason;
    }
    if (!gl->valid()) {
        if (error != nullptr) *error = reason;
        return nullptr;
    }
    // Another context may have become current since the last call.
    gl->makeCurrent();
    return gl;
}
