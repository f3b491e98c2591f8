#include "platform/pads/pad_sdl_start.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/files/message_box.h"

namespace {

// How long leaving waits for a start still running: SDL's start takes 10-12 ms
// on an idle machine and has taken seconds on a loaded one; one that runs
// longer is stuck and must not keep the game from ending.
const int kQuitWaitMs = 10000;

} // namespace

PadSdlStart::~PadSdlStart() {
    if (!thread_.joinable()) return;
    for (int waited = 0; waited < kQuitWaitMs && !finished_.load(std::memory_order_acquire);
         waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!finished_.load(std::memory_order_acquire)) {
        // The thread still uses this object: end the process here, with the
        // status of the quit that got us here, rather than wait for ever.
        showMessageBox("kestro-blast",
                       "the gamepads' start has not finished after 10 s: leaving without it");
        _exit(0);
    }
    thread_.join();
}

void PadSdlStart::begin() {
    if (begun_) return;
    begun_ = true;
    thread_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "kestro-pads"); // for debuggers and the tests
        pads_.emplace(library_);
        pads_->endThread();
        finished_.store(true, std::memory_order_release);
    });
}

bool PadSdlStart::collect() {
    if (collected_ || !finished_.load(std::memory_order_acquire)) return false;
    thread_.join();
    collected_ = true;
    return true;
}

void PadSdlStart::keepBusFromLaunching() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return;
    // The bus library's own default before it launches one: the socket
    // $XDG_RUNTIME_DIR/bus, where a per-user bus listens.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        struct stat bus {};
        if (stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode))
            return;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}
