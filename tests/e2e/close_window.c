/* Asks an X window to close the way a window manager does when its close
 * button is pressed: a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW.
 * The window must have announced that protocol; exit status 2 otherwise.
 *   close_window <window-id> */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 2) return fprintf(stderr, "usage: close_window <window-id>\n"), 1;
    Display* display = XOpenDisplay(NULL);
    if (!display) return fprintf(stderr, "no display\n"), 1;
    Window window = (Window)strtoul(argv[1], NULL, 0);
    Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);

    Atom* announced = NULL;
    int count = 0, found = 0;
    if (XGetWMProtocols(display, window, &announced, &count)) {
        for (int i = 0; i < count; i++)
            if (announced[i] == deleteWindow) found = 1;
        XFree(announced);
    }
    if (!found) return fprintf(stderr, "the window does not take WM_DELETE_WINDOW\n"), 2;

    XEvent event = {0};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)deleteWindow;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
