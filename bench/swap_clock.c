// Preloaded into a game under measurement (LD_PRELOAD): appends one line
// "swap <ns>" to the file named by SWAP_CLOCK_LOG at every glXSwapBuffers,
// and once "picture <ns>" at the first swap whose back buffer is not all
// black. Times are CLOCK_REALTIME in nanoseconds, comparable with bash's
// EPOCHREALTIME. Programs that look the swap up through dlsym, or through a
// glXGetProcAddressARB found by dlsym (SDL does), get the same wrapper.
// Nothing is allocated: the log is written line by line.
#define _GNU_SOURCE
#include <GL/gl.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef void (*SwapFunction)(Display*, GLXDrawable);
typedef void* (*DlsymFunction)(void*, const char*);

static SwapFunction realSwap;
static int logFd = -1;
static int sawPicture;

static DlsymFunction realDlsym(void) {
    static DlsymFunction real;
    if (!real) real = (DlsymFunction)dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34");
    if (!real) real = (DlsymFunction)dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5");
    return real;
}

__attribute__((constructor)) static void openLog(void) {
    const char* path = getenv("SWAP_CLOCK_LOG");
    if (path) logFd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

static void logLine(const char* what, long long ns) {
    char line[64];
    int n = snprintf(line, sizeof line, "%s %lld\n", what, ns);
    if (logFd >= 0 && n > 0 && write(logFd, line, (size_t)n) < 0) logFd = -1;
}

// Any lit pixel in the back buffer, read a row at a time into a small buffer.
static int backBufferLit(Display* display, GLXDrawable drawable) {
    unsigned int width = 0, height = 0;
    glXQueryDrawable(display, drawable, GLX_WIDTH, &width);
    glXQueryDrawable(display, drawable, GLX_HEIGHT, &height);
    static unsigned char row[4 * 4096];
    if (width == 0 || width > 4096) return 0;
    GLint readBuffer, alignment;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    int lit = 0;
    for (unsigned int y = 0; y < height && !lit; ++y) {
        glReadPixels(0, (GLint)y, (GLsizei)width, 1, GL_RGBA, GL_UNSIGNED_BYTE, row);
        for (unsigned int x = 0; x < width && !lit; ++x)
            lit = row[4 * x] | row[4 * x + 1] | row[4 * x + 2];
    }
    glReadBuffer((GLenum)readBuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    return lit;
}

void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    if (!realSwap) realSwap = (SwapFunction)realDlsym()(RTLD_NEXT, "glXSwapBuffers");
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    const long long ns = (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
    if (!sawPicture && backBufferLit(display, drawable)) {
        sawPicture = 1;
        logLine("picture", ns);
    }
    logLine("swap", ns);
    if (realSwap) realSwap(display, drawable);
}

typedef void (*AnyFunction)(void);
typedef AnyFunction (*GetProcFunction)(const GLubyte*);
static GetProcFunction realGetProc;

// SDL asks libGL's glXGetProcAddressARB for the swap, which it found with dlsym.
static AnyFunction wrappedGetProc(const GLubyte* name) {
    AnyFunction found = realGetProc ? realGetProc(name) : NULL;
    if (found && strcmp((const char*)name, "glXSwapBuffers") == 0) {
        if (!realSwap) realSwap = (SwapFunction)found;
        return (AnyFunction)glXSwapBuffers;
    }
    return found;
}

void* dlsym(void* handle, const char* name) {
    void* found = realDlsym()(handle, name);
    if (!found) return found;
    if (strcmp(name, "glXSwapBuffers") == 0) {
        if (!realSwap) realSwap = (SwapFunction)found;
        return (void*)glXSwapBuffers;
    }
    if (strcmp(name, "glXGetProcAddressARB") == 0 || strcmp(name, "glXGetProcAddress") == 0) {
        if (!realGetProc) realGetProc = (GetProcFunction)found;
        return (void*)wrappedGetProc;
    }
    return found;
}
