// Xwayland is told apart by what it shows of itself: from version 23.1 on, an
// X extension named XWAYLAND; before that, only the names of its screen's
// RandR outputs, XWAYLAND0, XWAYLAND1, ... (later versions name them after
// the compositor's outputs). No other X server has either: Xorg names its
// outputs after the connectors, Xvfb "screen".
//
// The X server is asked rather than the environment: a Wayland session sets
// WAYLAND_DISPLAY for every program in it, also those that it runs on other X
// servers (a nested or virtual server, a remote display).

#include "../include/xwayland.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>

namespace {

bool hasXwaylandExtension(Display* dpy)
{
    int opcode, eventBase, errorBase;
    return XQueryExtension(dpy, "XWAYLAND", &opcode, &eventBase, &errorBase);
}

bool hasXwaylandOutputs(Display* dpy)
{
    bool xwayland = false;
    int eventBase, errorBase;
    if (!XRRQueryExtension(dpy, &eventBase, &errorBase))
        return false;
    XRRScreenResources* screen = XRRGetScreenResourcesCurrent(dpy, DefaultRootWindow(dpy));
    for (int i = 0; screen && i < screen->noutput && !xwayland; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(dpy, screen, screen->outputs[i]);
        xwayland = output && std::strncmp(output->name, "XWAYLAND", 8) == 0;
        if (output)
            XRRFreeOutputInfo(output);
    }
    if (screen)
        XRRFreeScreenResources(screen);
    return xwayland;
}

} // namespace

bool isXwayland(Display* dpy)
{
    return hasXwaylandExtension(dpy) || hasXwaylandOutputs(dpy);
}
