/*
 * Keeps one process-wide list of window ids and an Xlib error handler, installed with the first
 * id, that drops errors about them.
 */
#include "gone_windows.hpp"

#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace {

std::vector<unsigned long> goneWindows;
XErrorHandler otherErrors = nullptr;

int ignoreGoneWindows(Display* dpy, XErrorEvent* e)
{
    if (std::find(goneWindows.begin(), goneWindows.end(), e->resourceid) != goneWindows.end())
        return 0;
    return otherErrors(dpy, e);
}

} // namespace

void ignoreErrorsAbout(unsigned long window)
{
    if (window == 0)
        return;
    goneWindows.push_back(window);
    // Installing twice would save this handler as its own predecessor.
    if (!otherErrors)
        otherErrors = XSetErrorHandler(ignoreGoneWindows);
}
