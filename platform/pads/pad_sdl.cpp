/*
 * Turns the state of SDL game controllers into one word of PadButton bits. The constructor fills
 * the function table and starts SDL's controller layer; poll then drains the event queue, which
 * opens and closes slots in pads_, and ORs together what the open slots hold. Slots are filled
 * only by poll on a started source, so connectedPads and rumble find nothing to do before that and
 * need no check of started_.
 */
#include "platform/pads/pad_sdl.h"

#include <SDL.h>

#include "platform/pads/pad_sdl_library.h"

namespace {

const Uint32 kSubsystems = SDL_INIT_GAMECONTROLLER; // brings the joystick layer with it

// The trigger threshold, in SDL's axis units.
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

int readPad(const SdlLibrary& sdl, SDL_GameController* pad) {
    int held = 0;
    for (const ButtonBit& b : kButtons)
        if (sdl.GameControllerGetButton(pad, b.button)) held |= b.bit;
    // The stick shares the direction bits with the D-pad, so D-pad left with the stick pushed
    // right sets both PAD_LEFT and PAD_RIGHT.
    held |= stickDirections(sdl.GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX),
                            sdl.GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    // The integer division makes the threshold 10922, so 10923 is the first reading that counts as
    // pressed.
    if (sdl.GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > kTriggerPressed)
        held |= PAD_LEFT_TRIGGER;
    if (sdl.GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > kTriggerPressed)
        held |= PAD_RIGHT_TRIGGER;
    return held;
}

} // namespace

SdlPadSource::SdlPadSource(const char* library) : sdl_(std::make_unique<SdlLibrary>()) {
    // On failure error_ is already filled and started_ stays false, so poll returns 0 and the
    // destructor makes no SDL call.
    if (!loadSdlLibrary(library, *sdl_, error_)) return;
    // SDL must never take SIGINT or SIGTERM from the game, nor stop reading
    // pads because no SDL window has the focus (there is none).
    sdl_->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl_->SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (sdl_->InitSubSystem(kSubsystems) != 0) {
        error_ = sdl_->GetError();
        return;
    }
    started_ = true;
    // Pads already plugged in arrive as device-added events on the first poll.
}

SdlPadSource::~SdlPadSource() {
    if (!started_) return;
    // Controllers are closed while the subsystem they belong to is still running.
    for (Pad& p : pads_)
        if (p.controller) sdl_->GameControllerClose(p.controller);
    sdl_->QuitSubSystem(kSubsystems);
}

int SdlPadSource::connectedPads() const {
    int n = 0;
    for (const Pad& p : pads_)
        n += p.controller != nullptr;
    return n;
}

void SdlPadSource::open(int deviceIndex) {
    // A device index shifts as pads come and go; the instance id stays with one connection, so
    // slots are matched by id.
    const int instance = sdl_->JoystickGetDeviceInstanceID(deviceIndex);
    for (const Pad& p : pads_)
        if (p.controller && p.instance == instance) return; // already open
    for (Pad& p : pads_) {
        if (p.controller) continue;
        p.controller = sdl_->GameControllerOpen(deviceIndex);
        // A failed open leaves the controller null, which keeps the slot free for the next pad.
        p.instance = p.controller ? instance : -1;
        return;
    }
}

void SdlPadSource::close(int instance) {
    for (Pad& p : pads_) {
        if (!p.controller || p.instance != instance) continue;
        sdl_->GameControllerClose(p.controller);
        // Clearing the slot frees it for open and keeps poll off the closed handle.
        p = Pad{};
    }
}

int SdlPadSource::poll() {
    if (!started_) return 0;
    SDL_Event event;
    while (sdl_->PollEvent(&event)) {
        if (event.type == SDL_CONTROLLERDEVICEADDED)
            open(event.cdevice.which); // a device index
        else if (event.type == SDL_CONTROLLERDEVICEREMOVED)
            close(event.cdevice.which); // an instance id
    }
    int held = 0;
    for (Pad& p : pads_) {
        if (!p.controller) continue;
        // Catches a pad that is gone before its removal event was read; that event later matches
        // no slot.
        if (!sdl_->GameControllerGetAttached(p.controller)) {
            close(p.instance);
            continue;
        }
        held |= readPad(*sdl_, p.controller);
    }
    return held;
}

void SdlPadSource::endThread() {
    // Null when loading failed, since this entry is resolved last.
    if (sdl_->TLSCleanup) sdl_->TLSCleanup();
}

void SdlPadSource::rumble(int ms) {
    for (Pad& p : pads_)
        if (p.controller && sdl_->GameControllerHasRumble(p.controller))
            sdl_->GameControllerRumble(p.controller, 0xC000, 0xC000, Uint32(ms));
}
