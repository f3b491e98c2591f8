// SDL2 loaded at run time, when the pads start: linked at start it cost
// every start about 5.5 ms before main (its ~50 libraries: sound servers,
// Wayland, D-Bus), and a machine without it still plays on the keyboard.
// SDL's headers give the types and constants; the functions the pad source
// calls come through this table.
#pragma once

#include <SDL.h>

#include <string>

struct SdlLibrary {
    decltype(&SDL_SetHint) SetHint = nullptr;
    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_GetError) GetError = nullptr;
    decltype(&SDL_PollEvent) PollEvent = nullptr;
    decltype(&SDL_JoystickGetDeviceInstanceID) JoystickGetDeviceInstanceID = nullptr;
    decltype(&SDL_GameControllerOpen) GameControllerOpen = nullptr;
    decltype(&SDL_GameControllerClose) GameControllerClose = nullptr;
    decltype(&SDL_GameControllerGetAttached) GameControllerGetAttached = nullptr;
    decltype(&SDL_GameControllerGetButton) GameControllerGetButton = nullptr;
    decltype(&SDL_GameControllerGetAxis) GameControllerGetAxis = nullptr;
    decltype(&SDL_GameControllerHasRumble) GameControllerHasRumble = nullptr;
    decltype(&SDL_GameControllerRumble) GameControllerRumble = nullptr;
    decltype(&SDL_TLSCleanup) TLSCleanup = nullptr;
};

// Loads `file` (it stays loaded for the rest of the process: SDL may have
// started threads of its own) and fills every entry of `sdl`. False, with
// `error` saying which file or function is missing, when any is.
bool loadSdlLibrary(const char* file, SdlLibrary& sdl, std::string& error);
