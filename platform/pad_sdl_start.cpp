/*
 * Builds the pad source on a worker thread and hands it over once: finished_ is set last, so
 * collect finds the source complete before joining.
 */
#include "platform/pad_sdl_start.h"

PadSdlStart::~PadSdlStart() {
    if (thread_.joinable()) thread_.join();
}

void PadSdlStart::begin() {
    if (begun_) return;
    begun_ = true;
    thread_ = std::thread([this] {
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
