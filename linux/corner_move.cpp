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
// Xwayland is told apart as linux/xwayland.cpp says, on a short connection
// of the program's own to the display SFML uses.

#include "../include/corner_move.hpp"
#include "../include/xwayland.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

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
    const bool untrusted = isXwayland(dpy) || severalMonitors(dpy);
    XCloseDisplay(dpy);
    return untrusted;
}
