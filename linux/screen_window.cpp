/*
 * Turns a monitor's rectangle into an X window covering it. A rectangle from monitorsOf goes to
 * makeFullScreenWindow, which writes every property before it returns the id; the caller has the
 * window mapped and then passes the id to askFullScreen. The full-screen state is therefore given
 * twice, as a property before mapping and as a message to the root window after it.
 */
#include "screen_window.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

namespace {

void setAtoms(Display* dpy, Window window, const char* property, const char* type, const long* values, int count)
{
    // Xlib reads format 32 data as an array of C longs, even where a long has 64 bits, so the
    // values must come as longs.
    XChangeProperty(dpy, window, XInternAtom(dpy, property, False), XInternAtom(dpy, type, False), 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(values), count);
}

} // namespace

std::vector<ScreenRect> monitorsOf(Display* dpy)
{
    std::vector<ScreenRect> found;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(dpy, DefaultRootWindow(dpy), True, &count);
    for (int i = 0; i < count; ++i) {
        const ScreenRect m{monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height};
        // Inserting at the front puts the primary first and keeps the others in order: A, B
        // (primary), C becomes B, A, C.
        found.insert(monitors[i].primary ? found.begin() : found.end(), m);
    }
    if (monitors)
        XRRFreeMonitors(monitors);
    // FullScreen::open takes front() unchecked, so the list must not be empty.
    if (found.empty())
        found.push_back({0, 0, DisplayWidth(dpy, DefaultScreen(dpy)), DisplayHeight(dpy, DefaultScreen(dpy))});
    return found;
}

unsigned long makeFullScreenWindow(Display* dpy, const ScreenRect& place, const std::string& title)
{
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(dpy, DefaultScreen(dpy));
    const Window window =
        XCreateWindow(dpy, DefaultRootWindow(dpy), place.left, place.top, unsigned(place.width),
                      unsigned(place.height), 0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attributes);

    XStoreName(dpy, window, title.c_str());
    // The length is in bytes, not characters, as format 8 counts them.
    XChangeProperty(dpy, window, XInternAtom(dpy, "_NET_WM_NAME", False), XInternAtom(dpy, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
    std::string instance = "ombrix";
    // XClassHint wants writable strings, hence the copies, which must live until XSetClassHint
    // returns.
    std::string name = title;
    XClassHint classes{instance.data(), name.data()};
    XSetClassHint(dpy, window, &classes);
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = place.left;
    hints.y = place.top;
    hints.width = place.width;
    hints.height = place.height;
    XSetWMNormalHints(dpy, window, &hints);

    // Motif's hints: the decorations field alone, empty.
    const long noDecorations[5] = {1L << 1, 0, 0, 0, 0};
    setAtoms(dpy, window, "_MOTIF_WM_HINTS", "_MOTIF_WM_HINTS", noDecorations, 5);
    const long fullScreenState = long(XInternAtom(dpy, "_NET_WM_STATE_FULLSCREEN", False));
    setAtoms(dpy, window, "_NET_WM_STATE", "ATOM", &fullScreenState, 1);
    // As SFML asks for its own full-screen windows: not composited.
    const long bypass = 1;
    setAtoms(dpy, window, "_NET_WM_BYPASS_COMPOSITOR", "CARDINAL", &bypass, 1);
    return window;
}

void askFullScreen(Display* dpy, unsigned long window)
{
    // Zeroing leaves data.l[2] at 0, which says that no second state is to change.
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom(dpy, "_NET_WM_STATE", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = 1;  // add
    request.xclient.data.l[1] = long(XInternAtom(dpy, "_NET_WM_STATE_FULLSCREEN", False));
    request.xclient.data.l[3] = 1;  // asked by a normal application
    // The window manager listens on the root window with these masks. The request may wait in
    // Xlib's buffer until the caller flushes.
    XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureNotifyMask | SubstructureRedirectMask, &request);
}
