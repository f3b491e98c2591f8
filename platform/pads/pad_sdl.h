// Gamepads through SDL2's game-controller layer: any pad in SDL's mapping
// database, plugged in before or during play, several at once. Only SDL's
// joystick and game-controller subsystems are started: no window, no sound
// device, no signal handlers (freeglut and OpenAL own those). SDL itself is
// loaded when a source is made (pad_sdl_library.h), not linked.
#pragma once

#include <memory>
#include <string>

#include "platform/pads/pad_source.h"
#include "platform/pads/pad_stick.h"

struct _SDL_GameController;
struct SdlLibrary;

// SDL2's run-time name (its soname), as a program linking it would load it.
inline constexpr const char* kSdlLibraryFile = "libSDL2-2.0.so.0";

class SdlPadSource : public PadSource {
  public:
    static constexpr int kMaxPads = 8; // pads past the eighth are ignored

    // Loads SDL from `library` and starts its joystick layer: 4-7 ms, more
    // on a cold start.
    explicit SdlPadSource(const char* library = kSdlLibraryFile);
    ~SdlPadSource() override;
    // False when SDL could not be loaded or could not start its joystick
    // layer; `error` says why.
    bool started() const { return started_; }
    const std::string& error() const { return error_; }
    int connectedPads() const;

    int poll() override;
    void rumble(int ms) override;
    // SDL keeps data (its error text) for each thread that calls it; a
    // thread that made the source and ends frees its own here.
    void endThread();

    SdlPadSource(const SdlPadSource&) = delete;
    SdlPadSource& operator=(const SdlPadSource&) = delete;

  private:
    struct Pad {
        _SDL_GameController* controller = nullptr;
        int instance = -1; // SDL's joystick instance id
    };
    Pad pads_[kMaxPads];
    std::unique_ptr<SdlLibrary> sdl_;
    bool started_ = false;
    std::string error_;

    void open(int deviceIndex);
    void close(int instance);
};
