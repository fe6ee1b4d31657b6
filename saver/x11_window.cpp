#include "x11_window.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The windows of a ChildWindow. Once the parent goes, X destroys the child
// with it, and until the display mode has seen that, requests about them
// (SFML's and the GL driver's drawing and clean-up, this file's own) fail
// with errors that Xlib's default handler would end the process on. Those
// errors are expected and ignored; any other goes to the handler before.
unsigned long watchedParent = 0;
unsigned long watchedChild = 0;
XErrorHandler otherErrors = nullptr;

int ignoreGoneWindows(Display* dpy, XErrorEvent* e)
{
    if (e->resourceid != 0 && (e->resourceid == watchedParent || e->resourceid == watchedChild))
        return 0;
    return otherErrors(dpy, e);
}

} // namespace

ChildWindow::ChildWindow(unsigned long parent) : dpy_(XOpenDisplay(nullptr)), parent_(parent)
{
    if (!dpy_)
        return;
    watchedParent = parent;
    otherErrors = XSetErrorHandler(ignoreGoneWindows);

    // Select first, then look: a parent that goes after the look is reported
    // as an event.
    XSelectInput(dpy_, parent, StructureNotifyMask);
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy_, parent, &a))
        return;

    XSetWindowAttributes set{};
    set.colormap = a.colormap;
    set.background_pixel = BlackPixel(dpy_, XScreenNumberOfScreen(a.screen));
    set.border_pixel = 0;
    child_ = XCreateWindow(dpy_, parent, 0, 0, unsigned(a.width), unsigned(a.height), 0, a.depth, InputOutput,
                           a.visual, CWColormap | CWBackPixel | CWBorderPixel, &set);
    watchedChild = child_;
    // The program's own title, so that the window can be told apart in a
    // tree of windows (xwininfo -tree shows it).
    XStoreName(dpy_, child_, "Ombrix Set");
    XMapWindow(dpy_, child_);
    XSync(dpy_, False);
}

ChildWindow::~ChildWindow()
{
    if (!dpy_)
        return;
    if (child_)
        XDestroyWindow(dpy_, child_);
    XSync(dpy_, False);
    XCloseDisplay(dpy_);
}

bool ChildWindow::followParent()
{
    XEvent e;
    while (XPending(dpy_)) {
        XNextEvent(dpy_, &e);
        if (e.type == DestroyNotify && e.xdestroywindow.window == parent_)
            return false;
        if (e.type == ConfigureNotify && e.xconfigure.window == parent_)
            XResizeWindow(dpy_, child_, unsigned(e.xconfigure.width), unsigned(e.xconfigure.height));
    }
    XFlush(dpy_);
    return true;
}
