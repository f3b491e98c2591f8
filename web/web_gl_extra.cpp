// GL calls the shared code links against that WebGL 1 lacks. The web build
// draws straight into the canvas at its own resolution and never sets an
// offscreen factor, so the display transform's blit is never reached; should
// it ever be, the frame stays as drawn and the console says why.
#include <GL/gl.h>

#include <cstdio>

extern "C" void glBlitFramebuffer(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint,
                                  GLbitfield, GLenum) {
    static bool told = false;
    if (!told) std::fputs("kestro-blast: WebGL 1 cannot scale an offscreen picture\n", stderr);
    told = true;
}
