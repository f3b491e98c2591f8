// What reading the pads costs: one poll per update with no pad plugged in
// and with two of SDL's virtual pads, and starting SDL's joystick layer once.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include "platform/pads/pad_sdl.h"

namespace {

int attachVirtualPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    // One bit per axis, all set: 6 axes give 0x3F. The button mask is built the same way.
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.name = "bench pad";
    return SDL_JoystickAttachVirtualEx(&desc);
}

void BM_SdlPollNoPads(benchmark::State& state) {
    SdlPadSource pads;
    // A skipped run reports the error in place of a time.
    if (!pads.started()) return state.SkipWithError(pads.error().c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(pads.poll());
}
BENCHMARK(BM_SdlPollNoPads);

void BM_SdlPollTwoPads(benchmark::State& state) {
    SdlPadSource pads;
    if (!pads.started()) return state.SkipWithError(pads.error().c_str());
    attachVirtualPad();
    attachVirtualPad();
    // Polled once outside the timed loop, so that noticing the new pads is not measured and the
    // count below is up to date.
    pads.poll();
    if (pads.connectedPads() != 2) return state.SkipWithError("virtual pads not seen");
    for (auto _ : state)
        benchmark::DoNotOptimize(pads.poll());
    // Indexes close up after a detach, so index 0 is the next pad each time.
    while (SDL_NumJoysticks() > 0)
        SDL_JoystickDetachVirtual(0);
}
BENCHMARK(BM_SdlPollTwoPads);

// The source is destroyed inside the loop, so each time covers shutting down as well as starting.
void BM_SdlStartUp(benchmark::State& state) {
    for (auto _ : state) {
        SdlPadSource pads;
        benchmark::DoNotOptimize(pads.started());
    }
}
BENCHMARK(BM_SdlStartUp)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
