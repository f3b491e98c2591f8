#include "platform/window/window_system.h"

#include "platform/window/headless_window_system.h"

namespace {
WindowSystem* current = nullptr;
}

// Until the entry point or a test installs one, a headless system answers, so
// library users without a window (tools, benchmarks) still have a clock.
WindowSystem& windowSystem() {
    if (current) return *current;
    static HeadlessWindowSystem fallback;
    return fallback;
}

void setWindowSystem(WindowSystem* system) {
    current = system;
}
