/*
 * Finds a window by its title and puts the built-in icon on it. The search walks the server's
 * window tree depth first from the root, comparing names exactly, and ends at the first match.
 * Setting the icon needs that search to succeed; otherwise no property is written.
 */
#include "platform/window/window_icon.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

#include "resources/icon.h"

namespace {

// The UTF-8 name is tried first, and WM_NAME only when that one is absent or different.
bool titleMatches(Display* display, Window window, const char* title) {
    Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool match = false;
    // The length counts 32-bit units, so at most 1024 bytes of the name are read.
    if (XGetWindowProperty(display, window, netName, 0, 256, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        // For format 8 count is in bytes; checking it first keeps memcmp inside both strings.
        match = type == utf8 && format == 8 && std::strlen(title) == count &&
                std::memcmp(data, title, count) == 0;
        XFree(data);
    }
    if (match) return true;
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        match = std::strcmp(name, title) == 0;
        XFree(name);
    }
    return match;
}

Window search(Display* display, Window window, const char* title, int depth) {
    if (titleMatches(display, window, title)) return window;
    // Tested after the name, so a window at depth 9 can still match but its children are not
    // visited.
    if (depth > 8) return 0;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = search(display, children[i], title, depth + 1);
    if (children) XFree(children);
    return found;
}

} // namespace

XID findWindowByTitle(Display* display, const char* title) {
    if (!display) return 0;
    return search(display, DefaultRootWindow(display), title, 0);
}

bool setWindowIcon(Display* display, const char* title) {
    if (!display) return false;
    XSync(display, False); // the window must exist on the server before the search
    Window window = findWindowByTitle(display, title);
    if (!window) return false;
    // Format-32 properties travel as longs: width, height, then ARGB pixels.
    static long data[2 + kIconSize * kIconSize];
    data[0] = kIconSize;
    data[1] = kIconSize;
    for (int i = 0; i < kIconSize * kIconSize; ++i)
        data[2 + i] = static_cast<long>(iconPixels()[i]);
    Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    XChangeProperty(display, window, icon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(data), 2 + kIconSize * kIconSize);
    // Sends the buffered request now instead of at some later Xlib call.
    XFlush(display);
    return true;
}
