/*
 * Waiting jumps the settable clock forward, never back, and tallies it.
 */
#include "platform/window/headless_window_system.h"

void HeadlessWindowSystem::sleepUntilMs(int elapsed) {
    if (elapsed <= now) return;
    ++sleepCalls;
    sleptMs += elapsed - now;
    now = elapsed;
}
