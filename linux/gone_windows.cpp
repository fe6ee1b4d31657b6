#include "gone_windows.hpp"

#include <X11/Xlib.h>

#include <array>

namespace {

std::array<unsigned long, 4> goneWindows{};
XErrorHandler otherErrors = nullptr;

int ignoreGoneWindows(Display* dpy, XErrorEvent* e)
{
    for (unsigned long window : goneWindows)
        if (window != 0 && e->resourceid == window)
            return 0;
    return otherErrors(dpy, e);
}

} // namespace

void ignoreErrorsAbout(unsigned long window)
{
    if (window == 0)
        return;
    for (unsigned long& slot : goneWindows)
        if (slot == 0 || slot == window) {
            slot = window;
            break;
        }
    if (!otherErrors)
        otherErrors = XSetErrorHandler(ignoreGoneWindows);
}
