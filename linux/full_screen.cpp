// The full screen of include/full_screen.hpp on X servers: SFML's own, but
// under Xwayland a window made on a connection of the program's own, full
// screen from its first showing at the primary monitor's place
// (linux/screen_window.hpp). SFML then takes it, maps it and draws in it, as
// in a window it is given.
//
// Requests that a window manager sends a window with no event mask, as it
// sends WM_PROTOCOLS messages (WM_DELETE_WINDOW, _NET_WM_PING), reach only
// the connection that made it: they are sent again to the window, to the
// clients that listen to its structure, SFML among them.

#include "../include/full_screen.hpp"
#include "../include/xwayland.hpp"
#include "gone_windows.hpp"
#include "screen_window.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>

namespace {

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
    const auto utf8 = title_.toUtf8();
    xWindow_ = makeFullScreenWindow(dpy_, monitorsOf(dpy_).front(), std::string(utf8.begin(), utf8.end()));
    // The window goes with this connection when the program ends, maybe
    // before SFML's last requests about it.
    ignoreErrorsAbout(xWindow_);
    XSync(dpy_, False);

    window.create(xWindow_, sf::ContextSettings());

    askFullScreen(dpy_, xWindow_);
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
