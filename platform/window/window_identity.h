// What the desktop knows the game's window by, on X11: WM_CLASS (the desktop
// entry's StartupWMClass, so docks and task bars match the window to its menu
// entry), _NET_WM_NAME, _NET_WM_PID with WM_CLIENT_MACHINE, and the smallest
// size the window manager should let the player give it.
#pragma once

typedef struct _XDisplay Display;

// Instance and class name of the window, as in the desktop entry.
extern const char* const kWindowClass;

// Sets all of it on the window titled `title`; no display or no such window:
// nothing. Returns whether the window was found.
bool setWindowIdentity(Display* display, const char* title, int minWidth, int minHeight);
