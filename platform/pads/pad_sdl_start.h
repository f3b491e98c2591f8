// The pads start on a thread of their own: loading SDL and starting its
// joystick layer took 10-12 ms of the main thread before the first title
// frame (docs/PERFORMANCE.md). The main loop reads no pad until the start
// has finished; pads plugged in before then arrive on the first poll.
#pragma once

#include <atomic>
#include <optional>
#include <thread>

#include "platform/pads/pad_sdl.h"

class PadSdlStart {
  public:
    explicit PadSdlStart(const char* library = kSdlLibraryFile) : library_(library) {}

    // Main thread, before any other thread starts (it may set an environment
    // variable). SDL's start connects to the session message bus; with no
    // bus to find, the bus library forks a process to launch one, from our
    // threaded process, and such a child may only call async-signal-safe
    // functions: the one it runs (a directory listing, which allocates) can
    // hang for good on an allocator lock another thread held at the fork,
    // keeping the game's display connection and output pipes open after the
    // game has ended. With no bus address set and no bus socket in
    // $XDG_RUNTIME_DIR, this names an address no transport takes, so the
    // lookup fails at once and nothing is started; the pads need no bus.
    static void keepBusFromLaunching();
    ~PadSdlStart(); // waits up to 10 s for a start still running (the process may end at any time)

    // Main thread: starts the pads; later calls do nothing.
    void begin();
    // Main thread, polled: true exactly once, on the first call after the
    // start has finished; from then on pads() may be read and polled.
    bool collect();
    SdlPadSource& pads() { return *pads_; }

    PadSdlStart(const PadSdlStart&) = delete;
    PadSdlStart& operator=(const PadSdlStart&) = delete;

  private:
    const char* library_;
    std::thread thread_;
    std::optional<SdlPadSource> pads_;  // made on the thread
    std::atomic<bool> finished_{false}; // release by the thread, acquire by collect
    bool begun_ = false;
    bool collected_ = false;
};
