// Idle periods on an X server (Xorg, Xvfb, Xephyr...): the X extension
// MIT-SCREEN-SAVER gives the time since the server's last input. Its own
// screensaver events would need the server's screensaver timeout, the user's
// setting, changed; the idle time is read instead, at the moment the
// timeout would be reached and every tenth of a second while idle
// (IdleTime): it falls at the user's return.
//
// The X server's idle time counts no input that it did not take itself:
// under Xwayland only the X programs' input, so Xwayland is not taken,
// whether or not it has the extension (version 22 has not).

#include "screensaver.hpp"

#include "../include/xwayland.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace idle {

namespace {

long long monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

ScreenSaverIdle::ScreenSaverIdle()
{
    const char* name = std::getenv("DISPLAY");
    const std::string what = "the X extension MIT-SCREEN-SAVER on an X server that is not Xwayland: ";
    if (!name || !*name) {
        finding_ = what + "no X display (DISPLAY is not set)";
        return;
    }
    dpy_ = XOpenDisplay(name);
    if (!dpy_) {
        finding_ = what + "cannot open the X display " + name;
        return;
    }
    int eventBase, errorBase;
    offered_ = XScreenSaverQueryExtension(dpy_, &eventBase, &errorBase);
    xwayland_ = isXwayland(dpy_);
    finding_ = what + "the X display " + name + (xwayland_ ? " is Xwayland" : " lacks the extension");
}

ScreenSaverIdle::~ScreenSaverIdle()
{
    if (dpy_)
        XCloseDisplay(dpy_);
}

void ScreenSaverIdle::watch(Route, unsigned long seconds)
{
    idleTime_ = std::make_unique<IdleTime>(static_cast<long long>(seconds) * 1000);
}

Heard ScreenSaverIdle::heard()
{
    XScreenSaverInfo info{};
    // Xlib's handler ends the program if the server has gone.
    if (!XScreenSaverQueryInfo(dpy_, DefaultRootWindow(dpy_), &info))
        throw std::runtime_error("the X server gives no idle time");
    const Heard word = idleTime_->read(monotonicMs(), static_cast<long long>(info.idle));
    waitMs_ = static_cast<int>(idleTime_->nextReadingMs(static_cast<long long>(info.idle)));
    return word;
}

} // namespace idle
