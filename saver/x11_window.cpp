#include "x11_window.hpp"
#include "../linux/gone_windows.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

ChildWindow::ChildWindow(unsigned long parent) : dpy_(XOpenDisplay(nullptr)), parent_(parent)
{
    if (!dpy_)
        return;
    // Once the parent goes, X destroys the child with it, and until the
    // display mode has seen that, requests about them fail.
    ignoreErrorsAbout(parent);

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
    ignoreErrorsAbout(child_);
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
