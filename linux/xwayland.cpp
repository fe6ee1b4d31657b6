// Xwayland is told apart by its screen's RandR outputs, which it names
// XWAYLAND0, XWAYLAND1, ...; no other X server does (Xorg names them after the
// connectors, Xvfb "screen"), and Xwayland 22 has no extension that names it.
//
// The X server is asked, on a short connection of its own to the display SFML
// uses, rather than the environment: a Wayland session sets WAYLAND_DISPLAY
// for every program in it, also those that it runs on other X servers (a
// nested or virtual server, a remote display), where the pointer does move.

#include "xwayland.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>

bool underXwayland()
{
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    bool xwayland = false;
    int eventBase, errorBase;
    if (XRRQueryExtension(dpy, &eventBase, &errorBase)) {
        XRRScreenResources* screen = XRRGetScreenResourcesCurrent(dpy, DefaultRootWindow(dpy));
        for (int i = 0; screen && i < screen->noutput && !xwayland; ++i) {
            XRROutputInfo* output = XRRGetOutputInfo(dpy, screen, screen->outputs[i]);
            xwayland = output && std::strncmp(output->name, "XWAYLAND", 8) == 0;
            if (output)
                XRRFreeOutputInfo(output);
        }
        if (screen)
            XRRFreeScreenResources(screen);
    }
    XCloseDisplay(dpy);
    return xwayland;
}
