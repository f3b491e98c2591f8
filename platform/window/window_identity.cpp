/*
 * Writes the properties by which a desktop recognises and sizes the window that has the given
 * title. The window is looked up once, then class, name, host, process id and minimum size are set
 * on it in turn. A host name that can't be read only leaves out the machine property; the rest is
 * still written.
 */
#include "platform/window/window_identity.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstring>

#include "platform/window/window_icon.h"

const char* const kWindowClass = "kestro-blast";

bool setWindowIdentity(Display* display, const char* title, int minWidth, int minHeight) {
    if (!display) return false;
    XSync(display, False); // the window must exist on the server before the search
    const Window window = findWindowByTitle(display, title);
    if (!window) return false;

    XClassHint classHint;
    classHint.res_name = const_cast<char*>(kWindowClass);
    classHint.res_class = const_cast<char*>(kWindowClass);
    XSetClassHint(display, window, &classHint);

    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title),
                    static_cast<int>(std::strlen(title)));

    // The process id means something only with the machine it runs on.
    char host[256] = {};
    // One byte is held back, so the zeroed last byte ends the string even when the name is cut.
    if (gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') {
        XTextProperty machine;
        char* hostName = host;
        if (XStringListToTextProperty(&hostName, 1, &machine)) {
            XSetWMClientMachine(display, window, &machine);
            XFree(machine.value);
        }
    }
    const long pid = static_cast<long>(getpid()); // format-32 data travels as longs
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);

    XSizeHints* hints = XAllocSizeHints();
    if (hints) {
        long supplied = 0;
        // XSetWMNormalHints replaces the whole property, so the hints already there are read first
        // and kept. If there are none, the zeroed structure carries the minimum size alone.
        XGetWMNormalHints(display, window, hints, &supplied);
        hints->flags |= PMinSize;
        hints->min_width = minWidth;
        hints->min_height = minHeight;
        XSetWMNormalHints(display, window, hints);
        XFree(hints);
    }
    XFlush(display);
    return true;
}
