// On X servers the move to the corner cannot be trusted under Xwayland, the
// X server of Wayland desktops (GNOME, KDE Plasma, sway), which only pretends
// to move the pointer, nor on a desktop of several monitors.
//
// With several monitors the full-screen window covers the primary one, which
// need not begin at the desktop's origin where the pointer is moved to: with
// a monitor left of the primary, the pointer lands on that monitor, and the
// window's hold on the pointer brings it to the window's edge, before or
// after the program reads it back. Xorg with two monitors, the second left of
// the primary, ended the program with no input in 2 of 12 starts.
//
// Xwayland is told apart by what it shows of itself: from version 23.1 on, an
// X extension named XWAYLAND; before that, only the names of its screen's
// RandR outputs, XWAYLAND0, XWAYLAND1, ... (later versions name them after
// the compositor's outputs). No other X server has either: Xorg names its
// outputs after the connectors, Xvfb "screen".
//
// The X server is asked, on a short connection of its own to the display SFML
// uses, rather than the environment: a Wayland session sets WAYLAND_DISPLAY
// for every program in it, also those that it runs on other X servers (a
// nested or virtual server, a remote display), where the pointer does move.

#include "../include/corner_move.hpp"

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

// More than one monitor, as RandR 1.5 lists them; servers without it have one.
bool severalMonitors(Display* dpy)
{
    int eventBase, errorBase, major = 0, minor = 0;
    if (!XRRQueryExtension(dpy, &eventBase, &errorBase) || !XRRQueryVersion(dpy, &major, &minor) ||
        major * 100 + minor < 105)
        return false;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(dpy, DefaultRootWindow(dpy), True, &count);
    if (monitors)
        XRRFreeMonitors(monitors);
    return count > 1;
}

} // namespace

bool cornerMoveUntrusted()
{
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    const bool untrusted = hasXwaylandExtension(dpy) || hasXwaylandOutputs(dpy) || severalMonitors(dpy);
    XCloseDisplay(dpy);
    return untrusted;
}
