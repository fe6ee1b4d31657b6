// The full screen of include/full_screen.hpp on X servers: SFML's own, but
// under Xwayland a window made here, on a connection of the program's own,
// with what a window manager reads when the window is first mapped: the
// title, borderless (Motif's hints), the full-screen state (the Extended
// Window Manager Hints), and its place, the primary monitor's. SFML then
// takes it, maps it and draws in it, as in a window it is given.
//
// Requests that a window manager sends a window with no event mask, as it
// sends WM_PROTOCOLS messages (WM_DELETE_WINDOW, _NET_WM_PING), reach only
// the connection that made it: they are sent again to the window, to the
// clients that listen to its structure, SFML among them.

#include "../include/full_screen.hpp"
#include "../include/xwayland.hpp"
#include "gone_windows.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <string>

namespace {

struct Place {
    int x, y;
    unsigned width, height;
};

// The primary monitor, as RandR 1.5 lists them; else the first listed; else
// the whole screen, `vmode`'s size.
Place primaryMonitor(Display* dpy, const sf::Vector2u& size)
{
    Place place{0, 0, size.x, size.y};
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(dpy, DefaultRootWindow(dpy), True, &count);
    for (int i = count - 1; i >= 0; --i)
        if (i == 0 || monitors[i].primary)
            place = {monitors[i].x, monitors[i].y, unsigned(monitors[i].width), unsigned(monitors[i].height)};
    if (monitors)
        XRRFreeMonitors(monitors);
    return place;
}

// Whether the window manager is wlroots' (sway's and others'), which names
// itself on the window that the hints' announcement names. It reads a new
// window's full-screen state only from changes it hears once it has seen the
// window made, and writes its own idea over the window's when it maps it:
// sway showed a window made here tiled first, and once reported the pointer
// from the window's passing place, (230, 125) for a pointer resting at
// (470, 260). Waited for, sway 1.7 at times handed Xwayland no pointer
// report at all, for a nudge nor a 40-pixel move, while SFML's full-screen
// window passes all the tests there. So under wlroots SFML's full screen
// stays.
bool wlrootsWindowManager(Display* dpy)
{
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    Window manager = 0;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (count == 1)
            manager = *reinterpret_cast<Window*>(data);
        XFree(data);
    }
    if (!manager)
        return false;
    std::string name;
    data = nullptr;
    if (XGetWindowProperty(dpy, manager, XInternAtom(dpy, "_NET_WM_NAME", False), 0, 64, False,
                           XInternAtom(dpy, "UTF8_STRING", False), &type, &format, &count, &after, &data) == Success &&
        data) {
        name.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return name == "wlroots wm";
}

void setAtoms(Display* dpy, Window window, const char* property, const char* type, const long* values, int count)
{
    XChangeProperty(dpy, window, XInternAtom(dpy, property, False), XInternAtom(dpy, type, False), 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(values), count);
}

} // namespace

FullScreen::FullScreen(const sf::VideoMode& vmode, const sf::String& title) : vmode_(vmode), title_(title)
{
    dpy_ = XOpenDisplay(nullptr);
    if (dpy_ && isXwayland(dpy_) && !wlrootsWindowManager(dpy_))
        return;
    if (dpy_)
        XCloseDisplay(dpy_);
    dpy_ = nullptr;
}

FullScreen::~FullScreen()
{
    // The window goes with the connection.
    if (dpy_)
        XCloseDisplay(dpy_);
}

void FullScreen::open(sf::RenderWindow& window)
{
    if (!dpy_) {
        window.create(vmode_, title_, fullScreen, sf::ContextSettings());
        return;
    }
    const Place place = primaryMonitor(dpy_, sizeOf(vmode_));
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(dpy_, DefaultScreen(dpy_));
    xWindow_ = XCreateWindow(dpy_, DefaultRootWindow(dpy_), place.x, place.y, place.width, place.height, 0,
                             CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attributes);
    // The window goes with this connection when the program ends, maybe
    // before SFML's last requests about it.
    ignoreErrorsAbout(xWindow_);

    const std::string name = title_.toAnsiString();
    const auto utf8 = title_.toUtf8();
    XStoreName(dpy_, xWindow_, name.c_str());
    XChangeProperty(dpy_, xWindow_, XInternAtom(dpy_, "_NET_WM_NAME", False), XInternAtom(dpy_, "UTF8_STRING", False),
                    8, PropModeReplace, utf8.data(), int(utf8.size()));
    std::string instance = "ombrix";
    XClassHint classes{instance.data(), const_cast<char*>(name.c_str())};
    XSetClassHint(dpy_, xWindow_, &classes);
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = place.x;
    hints.y = place.y;
    hints.width = int(place.width);
    hints.height = int(place.height);
    XSetWMNormalHints(dpy_, xWindow_, &hints);

    // Motif's hints: the decorations field alone, empty.
    const long noDecorations[5] = {1L << 1, 0, 0, 0, 0};
    setAtoms(dpy_, xWindow_, "_MOTIF_WM_HINTS", "_MOTIF_WM_HINTS", noDecorations, 5);
    const long fullScreenState = long(XInternAtom(dpy_, "_NET_WM_STATE_FULLSCREEN", False));
    setAtoms(dpy_, xWindow_, "_NET_WM_STATE", "ATOM", &fullScreenState, 1);
    // As SFML asks for its own full-screen windows: not composited.
    const long bypass = 1;
    setAtoms(dpy_, xWindow_, "_NET_WM_BYPASS_COMPOSITOR", "CARDINAL", &bypass, 1);
    XSync(dpy_, False);

    window.create(xWindow_, sf::ContextSettings());

    // Asked again once the window is shown, as the hints ask of a shown
    // window, for a window manager that has missed the state all the same.
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = xWindow_;
    request.xclient.message_type = XInternAtom(dpy_, "_NET_WM_STATE", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = 1;  // add
    request.xclient.data.l[1] = fullScreenState;
    request.xclient.data.l[3] = 1;  // asked by a normal application
    XSendEvent(dpy_, DefaultRootWindow(dpy_), False, SubstructureNotifyMask | SubstructureRedirectMask, &request);
    XFlush(dpy_);
}

void FullScreen::passOnRequests()
{
    if (!dpy_)
        return;
    while (XPending(dpy_)) {
        XEvent event;
        XNextEvent(dpy_, &event);
        if (event.type == ClientMessage)
            XSendEvent(dpy_, xWindow_, False, StructureNotifyMask, &event);
    }
    XFlush(dpy_);
}
