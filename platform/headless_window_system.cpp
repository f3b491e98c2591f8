/*
 * Moves a simulated clock forward instead of waiting, and records each positive sleep.
 */
#include "platform/headless_window_system.h"

void HeadlessWindowSystem::sleepMs(int ms) {
    if (ms <= 0) return;
    ++sleepCalls;
    sleptMs += ms;
    lastSleepMs = ms;
    now += ms;
}
