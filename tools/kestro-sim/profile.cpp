/*
 * Counts the bytes held through operator new and gathers the times of updates and draws, printed
 * at the end as "profile" lines. The replaced new and delete operators go through one pair of
 * helpers that keep two atomic counters, which the heap functions read. RunProfile stores each
 * sample and tracks the worst as it arrives, leaving means and percentiles to print(). Resident
 * memory comes from the kernel's status file instead, so it covers the whole process.
 */
#include "tools/kestro-sim/profile.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

namespace {
std::atomic<size_t> inUse{0};
std::atomic<size_t> peak{0};

#ifndef __SANITIZE_ADDRESS__
void* counted(size_t bytes) {
    // malloc(0) may return null, which the next line would take for exhausted memory.
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) throw std::bad_alloc();
    // Adds the block's usable size, not the requested one, so release() can subtract the same
    // figure without storing it.
    size_t now = inUse += malloc_usable_size(p);
    size_t old = peak.load();
    // A failed exchange reloads old. With now 900 and old 800, if another thread stores 950 first,
    // old becomes 950 and the loop ends, keeping the higher peak.
    while (now > old && !peak.compare_exchange_weak(old, now)) {
    }
    return p;
}

void release(void* p) {
    if (!p) return;
    // The size must be read before free(), while the block still exists.
    inUse -= malloc_usable_size(p);
    std::free(p);
}
#endif

// Takes a copy because sorting would lose the frame order. The index rounds down: 200 samples at
// 0.99 give 197.01, so index 197, the third largest.
double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(q * static_cast<double>(v.size() - 1));
    return v[i];
}

double mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v)
        sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}
} // namespace

// The game allocates through new and delete only, so counting there measures
// the game's own heap (the GL driver's allocations are not counted). Under
// AddressSanitizer the sanitizer owns these operators and the peak reads 0.
#ifndef __SANITIZE_ADDRESS__
void* operator new(size_t bytes) {
    return counted(bytes);
}
void* operator new[](size_t bytes) {
    return counted(bytes);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, size_t) noexcept {
    release(p);
}
void operator delete[](void* p, size_t) noexcept {
    release(p);
}
#endif

size_t heapInUse() {
    return inUse.load();
}
size_t heapPeak() {
    return peak.load();
}

// Tests the peak because it never falls, while the bytes in use can return to 0.
bool heapCounted() {
#ifdef __SANITIZE_ADDRESS__
    return false;
#else
    // Under valgrind its own operators replace these and nothing is counted.
    return peak.load() > 0;
#endif
}

namespace {
// One "Name:   123 kB" line of /proc/self/status, in kB; -1 when absent.
long statusKb(const char* name) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    size_t length = std::strlen(name);
    // Stays -1 unless a line has the name directly followed by a colon; strtol then skips the
    // padding and stops before "kB".
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, name, length) == 0 && line[length] == ':')
            kb = std::strtol(line + length + 1, nullptr, 10);
    std::fclose(f);
    return kb;
}
} // namespace

long peakResidentKb() {
    return statusKb("VmHWM");
}
long residentKb() {
    return statusKb("VmRSS");
}

namespace {
double clockMs(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}
} // namespace

double nowMs() {
    return clockMs(CLOCK_MONOTONIC);
}
double threadCpuMs() {
    return clockMs(CLOCK_THREAD_CPUTIME_ID);
}

// worstFrame counts added updates from 1, and a tie keeps the earlier one. The simulator stores
// set-up and new-game updates separately, so this number can trail its frame counter.
void RunProfile::addUpdate(double ms, int phase, int state) {
    updateMs.push_back(ms);
    if (ms > worstMs) {
        worstMs = ms;
        worstPhase = phase;
        worstState = state;
        worstFrame = static_cast<long>(updateMs.size());
    }
}

void RunProfile::addDraw(double wallMs, double cpuMs) {
    drawMs.push_back(wallMs);
    drawCpuMs.push_back(cpuMs);
    if (wallMs > worstDrawMs) {
        worstDrawMs = wallMs;
        worstDrawFrame = static_cast<long>(drawMs.size());
    }
    // Tracked apart from wall time, since the two maxima can fall on different frames.
    if (cpuMs > worstDrawCpuMs) {
        worstDrawCpuMs = cpuMs;
        worstDrawCpuFrame = static_cast<long>(drawCpuMs.size());
    }
}

void RunProfile::print() const {
    std::printf("profile updates=%zu update_mean_ms=%.4f update_p99_ms=%.4f update_max_ms=%.4f "
                "max_at_frame=%ld max_in_phase=%d max_in_state=%d\n",
                updateMs.size(), mean(updateMs), percentile(updateMs, 0.99), worstMs, worstFrame,
                worstPhase, worstState);
    // Draws that took longer than one 17 ms frame.
    auto overAFrame = [](const std::vector<double>& v) {
        return static_cast<long>(
            std::count_if(v.begin(), v.end(), [](double ms) { return ms > 17.0; }));
    };
    std::printf("profile draw_mean_ms=%.4f draw_p99_ms=%.4f draw_max_ms=%.4f "
                "draw_max_at_frame=%ld draw_over_a_frame=%ld\n",
                mean(drawMs), percentile(drawMs, 0.99), worstDrawMs, worstDrawFrame,
                overAFrame(drawMs));
    std::printf("profile draw_cpu_mean_ms=%.4f draw_cpu_p99_ms=%.4f draw_cpu_max_ms=%.4f "
                "draw_cpu_max_at_frame=%ld draw_cpu_over_a_frame=%ld\n",
                mean(drawCpuMs), percentile(drawCpuMs, 0.99), worstDrawCpuMs, worstDrawCpuFrame,
                overAFrame(drawCpuMs));
    std::printf("profile setup_update_ms=%.3f new_game_ms=%.3f heap_peak_mb=%.2f "
                "peak_rss_mb=%.1f\n",
                setUpMs, newGameMs, static_cast<double>(heapPeak()) / 1048576.0,
                static_cast<double>(peakResidentKb()) / 1024.0);
}
