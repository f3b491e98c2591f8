// Gamepads behind a seam: every connected pad read together as one word of
// the buttons below, so the shell merges them with the keyboard without
// knowing where they come from. The real source is SDL's game-controller
// layer (pad_sdl.h); tests and the headless runner hold buttons themselves.
#pragma once

// The pad layout as named by the game-controller convention: south, east,
// west and north for the face buttons, whatever a given pad prints on them.
enum PadButton : int {
    PAD_LEFT = 1 << 0, // D-pad or the left stick past its dead zone
    PAD_UP = 1 << 1,
    PAD_RIGHT = 1 << 2,
    PAD_DOWN = 1 << 3,
    PAD_SOUTH = 1 << 4,
    PAD_EAST = 1 << 5,
    PAD_WEST = 1 << 6,
    PAD_NORTH = 1 << 7,
    PAD_LEFT_SHOULDER = 1 << 8,
    PAD_RIGHT_SHOULDER = 1 << 9,
    PAD_LEFT_TRIGGER = 1 << 10, // pressed past a third of its travel
    PAD_RIGHT_TRIGGER = 1 << 11,
    PAD_START = 1 << 12,
    PAD_BACK = 1 << 13,
};

class PadSource {
  public:
    virtual ~PadSource() = default;
    // Reads every pad (and notices pads plugged in or pulled out since the
    // last call): the PadButton bits held on any of them.
    virtual int poll() = 0;
    // A short rumble on every pad that has a motor; the others ignore it.
    virtual void rumble(int ms) = 0;
};

// A pad source whose buttons the caller holds: the headless runner's key
// scripts and the tests.
class HeldPadSource : public PadSource {
  public:
    int held = 0;    // PadButton bits
    int rumbles = 0; // rumble calls so far
    int lastRumbleMs = 0;

    int poll() override { return held; }
    void rumble(int ms) override {
        ++rumbles;
        lastRumbleMs = ms;
    }
};
