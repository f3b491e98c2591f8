#include "web/web_window_system.h"

#include <GL/glut.h>
#include <emscripten.h>

int WebWindowSystem::elapsedMs() {
    static const double start = emscripten_get_now();
    return static_cast<int>(emscripten_get_now() - start);
}

// The browser gives no key map to query: GLUT keeps the SHIFT state of the
// latest key event, which is the event being handled when this is asked.
bool WebWindowSystem::shiftHeld() {
    return (glutGetModifiers() & GLUT_ACTIVE_SHIFT) != 0;
}
