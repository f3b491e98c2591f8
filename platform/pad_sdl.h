// Gamepads through SDL2's game-controller layer: any pad in SDL's mapping
// database, plugged in before or during play, several at once. Only SDL's
// joystick and game-controller subsystems are started: no window, no sound
// device, no signal handlers (freeglut and OpenAL own those).
#pragma once

#include <string>

#include "platform/pad_source.h"

struct _SDL_GameController;

class SdlPadSource : public PadSource {
  public:
    static constexpr int kMaxPads = 8; // pads past the eighth are ignored

    SdlPadSource();
    ~SdlPadSource() override;
    // False when SDL could not start its joystick layer; `error` says why.
    bool started() const { return started_; }
    const std::string& error() const { return error_; }
    int connectedPads() const;

    int poll() override;
    void rumble(int ms) override;

    SdlPadSource(const SdlPadSource&) = delete;
    SdlPadSource& operator=(const SdlPadSource&) = delete;

  private:
    struct Pad {
        _SDL_GameController* controller = nullptr;
        int instance = -1; // SDL's joystick instance id
    };
    Pad pads_[kMaxPads];
    bool started_ = false;
    std::string error_;

    void open(int deviceIndex);
    void close(int instance);
};

// The direction bits of a stick position (SDL's axis units, -32768..32767,
// y growing downwards): none inside the dead zone of 35 % of full travel,
// otherwise one of eight directions, each a 45-degree sector.
int stickDirections(int x, int y);
