/*
 * Loads SDL2 with dlopen and fills a table of its functions by name. loadSdlLibrary opens the file
 * and hands each table entry to resolve, which looks up one symbol and puts a failure into the
 * caller's error text.
 */
#include "platform/pads/pad_sdl_library.h"

#include <dlfcn.h>

namespace {

template <typename Function>
bool resolve(void* library, const char* name, Function& entry, std::string& error) {
    // Function is deduced from the table entry, so each symbol gets the signature SDL's headers
    // declare for it.
    entry = reinterpret_cast<Function>(dlsym(library, name));
    if (entry) return true;
    error = std::string("the SDL2 library lacks ") + name;
    return false;
}

} // namespace

bool loadSdlLibrary(const char* file, SdlLibrary& sdl, std::string& error) {
    void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // Reading dlerror also clears it, so the text is fetched once and kept.
        const char* why = dlerror();
        error = std::string("cannot load the SDL2 library (") + (why ? why : file) + ")";
        return false;
    }
    // The chain stops at the first missing function: without SDL_PollEvent, the four entries
    // before it are set and the rest stay null.
    return resolve(library, "SDL_SetHint", sdl.SetHint, error) &&
           resolve(library, "SDL_InitSubSystem", sdl.InitSubSystem, error) &&
           resolve(library, "SDL_QuitSubSystem", sdl.QuitSubSystem, error) &&
           resolve(library, "SDL_GetError", sdl.GetError, error) &&
           resolve(library, "SDL_PollEvent", sdl.PollEvent, error) &&
           resolve(library, "SDL_JoystickGetDeviceInstanceID", sdl.JoystickGetDeviceInstanceID,
                   error) &&
           resolve(library, "SDL_GameControllerOpen", sdl.GameControllerOpen, error) &&
           resolve(library, "SDL_GameControllerClose", sdl.GameControllerClose, error) &&
           resolve(library, "SDL_GameControllerGetAttached", sdl.GameControllerGetAttached,
                   error) &&
           resolve(library, "SDL_GameControllerGetButton", sdl.GameControllerGetButton, error) &&
           resolve(library, "SDL_GameControllerGetAxis", sdl.GameControllerGetAxis, error) &&
           resolve(library, "SDL_GameControllerHasRumble", sdl.GameControllerHasRumble, error) &&
           resolve(library, "SDL_GameControllerRumble", sdl.GameControllerRumble, error) &&
           resolve(library, "SDL_TLSCleanup", sdl.TLSCleanup, error);
}
