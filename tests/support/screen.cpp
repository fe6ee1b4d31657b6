/*
 * Finds windows on an X display, reads pixels and the pointer's place, and sends synthetic input,
 * for tests that watch a program from outside. Window searches walk the tree from the root; they
 * and captureWindow run under a guard that swaps Xlib's error handler for the process, so a window
 * that vanishes midway counts as absent. Pictures come back as packed RGB rows from the top, the
 * form the uniform checks read. Input functions end with XSync, so the server has handled the
 * request on return, though the receiving program may not have.
 */
#include "screen.hpp"

#include "program.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>

namespace screen {

namespace {

std::string titleOf(Display* dpy, Window w)
{
    XTextProperty text;
    std::string title;
    if (XGetWMName(dpy, w, &text) && text.value) {
        title.assign(reinterpret_cast<const char*>(text.value), text.nitems);
        XFree(text.value);
    }
    return title;
}

// True when the window's Motif hints ask for no decorations. The flags come first and the
// decorations third: flags 2 with decorations 0 gives true, while flags 2 with decorations 1, or
// flags without that bit, give false.
bool asksForNoFrame(Display* dpy, Window w)
{
    // With True the atom is looked up, not created: if it does not exist yet, no window can carry
    // the property.
    const Atom hints = XInternAtom(dpy, "_MOTIF_WM_HINTS", True);
    if (hints == None)
        return false;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    bool none = false;
    if (XGetWindowProperty(dpy, w, hints, 0, 5, False, AnyPropertyType, &type, &format, &count, &after, &data) ==
            Success &&
        data && count >= 3) {
        // Xlib hands 32-bit properties over as an array of long, even where long has 64 bits, so
        // the items must not be read as 32-bit integers.
        const unsigned long* v = reinterpret_cast<const unsigned long*>(data);
        const unsigned long decorationsFlag = 1 << 1;
        none = (v[0] & decorationsFlag) && v[2] == 0;
    }
    if (data)
        XFree(data);
    return none;
}

// Searches the tree below `w`: a window manager may reparent the window
// into a frame of its own, and its frame may carry the window's title
// (mutter 48's do), so the deepest window with that title is the one.
Window titled(Display* dpy, Window w, const std::string& title)
{
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(dpy, w, &root, &parent, &children, &count))
        for (unsigned i = 0; i < count && !found; ++i)
            found = titled(dpy, children[i], title);
    if (children)
        XFree(children);
    if (!found && titleOf(dpy, w) == title)
        return w;
    return found;
}

// One slot for the handler to restore, so guards must not overlap: a second would store the first
// one's skipping handler here, and skipVanished could then end up calling itself.
XErrorHandler otherErrors = nullptr;

int skipVanished(Display* dpy, XErrorEvent* e)
{
    return e->error_code == BadWindow ? 0 : otherErrors(dpy, e);
}

// A window's picture is not to be had while it is not wholly on the screen.
int skipVanishedOrUnseen(Display* dpy, XErrorEvent* e)
{
    return e->error_code == BadMatch ? 0 : skipVanished(dpy, e);
}

// Windows come and go while the tree is searched (Wine makes and drops
// windows of its own as a program starts): while this lives, a request about
// a window that has gone fails instead of ending the test program.
struct VanishedWindowsSkipped {
    Display* dpy;
    explicit VanishedWindowsSkipped(Display* d, XErrorHandler skip = skipVanished) : dpy(d)
    {
        // Errors arrive late: this brings in those of earlier requests while the former handler is
        // still in place.
        XSync(dpy, False);
        otherErrors = XSetErrorHandler(skip);
    }
    ~VanishedWindowsSkipped()
    {
        // Errors of the guarded requests must reach the skipping handler before the former one
        // returns.
        XSync(dpy, False);
        XSetErrorHandler(otherErrors);
    }
};

} // namespace

// Polls until a window with exactly this title is viewable, searching at least once even when
// `seconds` is 0. A default WindowInfo means that time ran out.
WindowInfo findWindow(Display* dpy, const std::string& title, double seconds)
{
    const double until = now() + seconds;
    for (;;) {
        const VanishedWindowsSkipped guard(dpy);
        const Window w = titled(dpy, DefaultRootWindow(dpy), title);
        XWindowAttributes a;
        if (w && XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable) {
            WindowInfo found;
            Window child;
            // The attributes give a position relative to the parent, which may be a window
            // manager's frame. Translating the window's own origin gives root coordinates: 4, 24
            // inside a borderless frame at 100, 50 becomes 104, 74.
            XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &found.x, &found.y, &child);
            found.id = w;
            found.title = title;
            found.width = a.width;
            found.height = a.height;
            found.border = a.border_width;
            // Window managers leave override-redirect windows alone, so those get no frame
            // whatever their hints say.
            found.decorated = !a.override_redirect && !asksForNoFrame(dpy, w);
            return found;
        }
        if (now() > until)
            return {};
        sleepFor(0.05);
    }
}

namespace {

// Checks a window before its children and stops at a viewable match, so windows nested in a match
// are not listed. A match that is not viewable is passed over, but its children are still
// searched.
void collectOfClass(Display* dpy, Window w, const std::string& instance, std::vector<WindowInfo>& found)
{
    XClassHint classes{};
    XWindowAttributes a;
    if (XGetClassHint(dpy, w, &classes)) {
        const bool match = classes.res_name && instance == classes.res_name;
        XFree(classes.res_name);
        XFree(classes.res_class);
        if (match && XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable) {
            WindowInfo info;
            Window child;
            XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &info.x, &info.y, &child);
            info.id = w;
            info.title = titleOf(dpy, w);
            info.width = a.width;
            info.height = a.height;
            info.border = a.border_width;
            found.push_back(info);
            return;
        }
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(dpy, w, &root, &parent, &children, &count))
        for (unsigned i = 0; i < count; ++i)
            collectOfClass(dpy, children[i], instance, found);
    if (children)
        XFree(children);
}

} // namespace

std::vector<WindowInfo> windowsOfClass(Display* dpy, const std::string& instance)
{
    const VanishedWindowsSkipped guard(dpy);
    std::vector<WindowInfo> found;
    collectOfClass(dpy, DefaultRootWindow(dpy), instance, found);
    // A window that the window manager moves to another parent while the
    // tree is walked may be met twice (under fluxbox, as ombrix-idle's
    // windows came: one window listed twice, seen once on Debian 13): it is
    // listed once.
    std::vector<WindowInfo> once;
    for (const WindowInfo& w : found)
        if (std::none_of(once.begin(), once.end(), [&](const WindowInfo& o) { return o.id == w.id; }))
            once.push_back(w);
    return once;
}

std::vector<std::uint8_t> capture(Display* dpy)
{
    XWindowAttributes a;
    XGetWindowAttributes(dpy, DefaultRootWindow(dpy), &a);
    return capture(dpy, {0, 0, a.width, a.height});
}

namespace {

// Takes over `image` and destroys it. The shifts fit masks of 0xff0000, 0xff00 and 0xff: pixel
// 0x336699 becomes 51, 102, 153.
std::vector<std::uint8_t> rgbOf(XImage* image, int width, int height)
{
    std::vector<std::uint8_t> rgb;
    rgb.reserve(std::size_t(width) * std::size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            rgb.push_back(std::uint8_t((p & image->red_mask) >> 16));
            rgb.push_back(std::uint8_t((p & image->green_mask) >> 8));
            rgb.push_back(std::uint8_t(p & image->blue_mask));
        }
    }
    XDestroyImage(image);
    return rgb;
}

} // namespace

// The area must lie wholly within the root window, or the server refuses the request; no guard is
// set here.
std::vector<std::uint8_t> capture(Display* dpy, const Area& area)
{
    XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), area.x, area.y, unsigned(area.width),
                              unsigned(area.height), AllPlanes, ZPixmap);
    return rgbOf(image, area.width, area.height);
}

// Empty when the window is gone, not viewable, not wholly on the screen or of another size, so a
// picture that does come back has exactly width x height pixels.
std::vector<std::uint8_t> captureWindow(Display* dpy, unsigned long window, int width, int height)
{
    const VanishedWindowsSkipped guard(dpy, skipVanishedOrUnseen);
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, window, &a) || a.map_state != IsViewable || a.width != width ||
        a.height != height)
        return {};
    XImage* image = XGetImage(dpy, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    return image ? rgbOf(image, width, height) : std::vector<std::uint8_t>{};
}

void pointer(Display* dpy, int& x, int& y)
{
    Window root, child;
    int wx, wy;
    unsigned mask;
    XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &x, &y, &wx, &wy, &mask);
}

// Waits up to `seconds` for the pointer's place to be at (x, y), or not.
static bool waitPointer(Display* dpy, int x, int y, bool at, double seconds)
{
    const double until = now() + seconds;
    for (;;) {
        int px, py;
        pointer(dpy, px, py);
        if ((px == x && py == y) == at)
            return true;
        if (now() > until)
            return false;
        sleepFor(0.02);
    }
}

bool waitPointerAt(Display* dpy, int x, int y, double seconds)
{
    return waitPointer(dpy, x, y, true, seconds);
}

bool waitPointerAwayFrom(Display* dpy, int x, int y, double seconds)
{
    return waitPointer(dpy, x, y, false, seconds);
}

void movePointer(Display* dpy, int x, int y)
{
    // Screen -1 stands for the one the pointer is on.
    XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
    XSync(dpy, False);
}

void key(Display* dpy, const char* keysym, bool press)
{
    // The name is Xlib's, without the XK_ prefix, such as "Escape". Only the key itself is
    // pressed, no modifier: "A" presses the same key as "a".
    XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XStringToKeysym(keysym)), press, CurrentTime);
    XSync(dpy, False);
}

void tap(Display* dpy, const char* keysym)
{
    key(dpy, keysym, true);
    key(dpy, keysym, false);
}

void click(Display* dpy, unsigned button)
{
    XTestFakeButtonEvent(dpy, button, True, CurrentTime);
    XTestFakeButtonEvent(dpy, button, False, CurrentTime);
    XSync(dpy, False);
}

// The window must be viewable, or the server refuses the focus. Asks for the focus once, then
// polls for up to 5 seconds; running out of time is not reported.
void focus(Display* dpy, unsigned long window)
{
    XSetInputFocus(dpy, window, RevertToParent, CurrentTime);
    XSync(dpy, False);
    const double until = now() + 5;
    Window focused = 0;
    int revert;
    while (XGetInputFocus(dpy, &focused, &revert), focused != window && now() < until)
        sleepFor(0.02);
}

unsigned long createWindow(Display* dpy, const Area& area)
{
    const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), area.x, area.y, unsigned(area.width),
                                         unsigned(area.height), 0, 0, 0);
    XMapRaised(dpy, w);
    XSync(dpy, False);
    XWindowAttributes a;
    const double until = now() + 5;
    // A window manager may take over the mapping, so the window can become viewable some time
    // after the sync.
    while (XGetWindowAttributes(dpy, w, &a), a.map_state != IsViewable && now() < until)
        sleepFor(0.02);
    return w;
}

void destroyWindow(Display* dpy, unsigned long window)
{
    XDestroyWindow(dpy, window);
    XSync(dpy, False);
}

// Keeps the pointer inside the window by an active grab, which lasts until it is released, the
// window stops being viewable or the connection closes. False if the server refuses, as when
// another client holds a grab.
bool confinePointer(Display* dpy, unsigned long window)
{
    const int result = XGrabPointer(dpy, window, False, 0, GrabModeAsync, GrabModeAsync, window, None, CurrentTime);
    XSync(dpy, False);
    return result == GrabSuccess;
}

// Asks the program itself to close, without going through the window manager. The window may still
// be there on return.
void requestClose(Display* dpy, unsigned long window)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With no event mask, the event goes to the client that created the window.
    XSendEvent(dpy, window, False, NoEventMask, &e);
    XSync(dpy, False);
}

// True for an empty picture, so a caller that may get one from captureWindow has to check for that
// first.
bool uniform(const std::vector<std::uint8_t>& rgb, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        if (rgb[i] != r || rgb[i + 1] != g || rgb[i + 2] != b)
            return false;
    return true;
}

bool uniformOutside(const std::vector<std::uint8_t>& rgb, int width, const Area& area, std::uint8_t r,
                    std::uint8_t g, std::uint8_t b)
{
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        // Three bytes make a pixel: in a picture 100 wide, byte 750 starts pixel 250, at x 50, y
        // 2. `area` is in the picture's coordinates, its right and bottom edges excluded.
        const int x = int(i / 3) % width;
        const int y = int(i / 3) / width;
        const bool inside = x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
        if (!inside && (rgb[i] != r || rgb[i + 1] != g || rgb[i + 2] != b))
            return false;
    }
    return true;
}

} // namespace screen
