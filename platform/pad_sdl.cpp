#include "platform/pad_sdl.h"

#include <SDL.h>

#include <cmath>

namespace {

const Uint32 kSubsystems = SDL_INIT_GAMECONTROLLER; // brings the joystick layer with it

// Stick and trigger thresholds, in SDL's axis units.
const double kStickDeadZone = 0.35 * 32767.0;
const int kTriggerPressed = 32767 / 3;

struct ButtonBit {
    SDL_GameControllerButton button;
    int bit;
};
const ButtonBit kButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_RIGHT},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_DOWN},
    {SDL_CONTROLLER_BUTTON_A, PAD_SOUTH},
    {SDL_CONTROLLER_BUTTON_B, PAD_EAST},
    {SDL_CONTROLLER_BUTTON_X, PAD_WEST},
    {SDL_CONTROLLER_BUTTON_Y, PAD_NORTH},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PAD_LEFT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_RIGHT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_START, PAD_START},
    {SDL_CONTROLLER_BUTTON_BACK, PAD_BACK},
};

int readPad(SDL_GameController* pad) {
    int held = 0;
    for (const ButtonBit& b : kButtons)
        if (SDL_GameControllerGetButton(pad, b.button)) held |= b.bit;
    held |= stickDirections(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX),
                            SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    if (SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > kTriggerPressed)
        held |= PAD_LEFT_TRIGGER;
    if (SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > kTriggerPressed)
        held |= PAD_RIGHT_TRIGGER;
    return held;
}

} // namespace

int stickDirections(int x, int y) {
    // Doubles, because two squares of -32768 add up to 2^31, one more than a 32-bit int holds.
    const double fx = x, fy = y;
    const double length = std::sqrt(fx * fx + fy * fy);
    if (length < kStickDeadZone) return 0;
    // A component counts past sin(22.5 degrees) of the length: the four axis
    // sectors and the four diagonal ones are all 45 degrees wide.
    const double edge = length * 0.38268343236508984;
    int bits = 0;
    // For (20000, -5000) the length is about 20616 and the edge 7889: only x passes, giving
    // PAD_RIGHT. For (20000, -10000) the edge is about 8557 and both pass, giving right and up.
    if (fx < -edge) bits |= PAD_LEFT;
    if (fx > edge) bits |= PAD_RIGHT;
    if (fy < -edge) bits |= PAD_UP;
    if (fy > edge) bits |= PAD_DOWN;
    return bits;
}

SdlPadSource::SdlPadSource() {
    // SDL must never take SIGINT or SIGTERM from the game, nor stop reading
    // pads because no SDL window has the focus (there is none).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        error_ = SDL_GetError();
        return;
    }
    started_ = true;
    // Pads already plugged in arrive as device-added events on the first poll.
}

SdlPadSource::~SdlPadSource() {
    if (!started_) return;
    for (Pad& p : pads_)
        if (p.controller) SDL_GameControllerClose(p.controller);
    SDL_QuitSubSystem(kSubsystems);
}

int SdlPadSource::connectedPads() const {
    int n = 0;
    for (const Pad& p : pads_)
        n += p.controller != nullptr;
    return n;
}

void SdlPadSource::open(int deviceIndex) {
    const int instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (const Pad& p : pads_)
        if (p.controller && p.instance == instance) return; // already open
    for (Pad& p : pads_) {
        if (p.controller) continue;
        p.controller = SDL_GameControllerOpen(deviceIndex);
        p.instance = p.controller ? instance : -1;
        return;
    }
}

void SdlPadSource::close(int instance) {
    for (Pad& p : pads_) {
        if (!p.controller || p.instance != instance) continue;
        SDL_GameControllerClose(p.controller);
        p = Pad{};
    }
}

int SdlPadSource::poll() {
    if (!started_) return 0;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_CONTROLLERDEVICEADDED)
            open(event.cdevice.which); // a device index
        else if (event.type == SDL_CONTROLLERDEVICEREMOVED)
            close(event.cdevice.which); // an instance id
    }
    int held = 0;
    for (Pad& p : pads_) {
        if (!p.controller) continue;
        if (!SDL_GameControllerGetAttached(p.controller)) {
            close(p.instance);
            continue;
        }
        held |= readPad(p.controller);
    }
    return held;
}

void SdlPadSource::rumble(int ms) {
    for (Pad& p : pads_)
        if (p.controller && SDL_GameControllerHasRumble(p.controller))
            SDL_GameControllerRumble(p.controller, 0xC000, 0xC000, Uint32(ms));
}
