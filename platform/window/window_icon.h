// The game window's icon on X11: the _NET_WM_ICON property of the window
// titled "KESTRO-BLAST".
#pragma once

typedef struct _XDisplay Display;
typedef unsigned long XID;

// The first window below root whose _NET_WM_NAME or WM_NAME equals title, or
// 0 when there is none.
XID findWindowByTitle(Display* display, const char* title);
// Sets the icon of the window titled title; no display or no window: nothing.
// Returns whether an icon was set.
bool setWindowIcon(Display* display, const char* title);
