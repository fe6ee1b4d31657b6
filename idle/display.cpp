#include "display.hpp"
#include "sway.hpp"

#include "../linux/gone_windows.hpp"
#include "../linux/screen_window.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace idle {

namespace {

// Starts the display mode in `window`, with no signal blocked; its process
// id, or -1.
pid_t startSaver(const std::string& saver, unsigned long window)
{
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", window);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    char option[] = "--window-id";
    char* argv[] = {const_cast<char*>(saver.c_str()), option, id, nullptr};
    pid_t pid = -1;
    const int error = posix_spawn(&pid, saver.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (error) {
        std::cerr << "ombrix-idle: cannot start " << saver << ": " << std::strerror(error) << "\n";
        return -1;
    }
    return pid;
}

// Waits up to two seconds for the window manager to map `window`, whose
// structure is selected.
void awaitMapped(Display* dpy, Window window)
{
    for (int waited = 0; waited < 2000; waited += 10) {
        XEvent event;
        if (XCheckTypedWindowEvent(dpy, window, MapNotify, &event))
            return;
        pollfd readable{ConnectionNumber(dpy), POLLIN, 0};
        poll(&readable, 1, 10);
    }
}

} // namespace

IdleDisplay::IdleDisplay(std::string saver) : saver_(std::move(saver))
{
    dpy_ = XOpenDisplay(nullptr);
    if (!dpy_)
        return;
    // The pointer over the windows: an empty one.
    char empty = 0;
    const Pixmap blank = XCreateBitmapFromData(dpy_, DefaultRootWindow(dpy_), &empty, 1, 1);
    XColor black{};
    noCursor_ = XCreatePixmapCursor(dpy_, blank, blank, &black, &black, 0, 0);
    XFreePixmap(dpy_, blank);
    XRRSelectInput(dpy_, DefaultRootWindow(dpy_), RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask);
    XSync(dpy_, False);
}

IdleDisplay::~IdleDisplay()
{
    if (!dpy_)
        return;
    hide();
    // The display modes have their 5 s to end, as while it runs, and are
    // waited for.
    while (!savers_.empty()) {
        for (pid_t pid; (pid = waitpid(-1, nullptr, WNOHANG)) > 0;)
            ended(pid);
        killLate();
        poll(nullptr, 0, 10);
    }
    XCloseDisplay(dpy_);
}

void IdleDisplay::show()
{
    SwayIpc sway;
    monitors_ = monitorsOf(dpy_);
    for (const ScreenRect& monitor : monitors_) {
        if (sway.connected())
            sway.focusOutputAt(monitor.left, monitor.top);
        const Window window = makeFullScreenWindow(dpy_, monitor, "Ombrix Set");
        // The display mode's requests about it may come after it has gone.
        ignoreErrorsAbout(window);
        XDefineCursor(dpy_, window, noCursor_);
        XSelectInput(dpy_, window, StructureNotifyMask);
        XMapWindow(dpy_, window);
        XFlush(dpy_);
        awaitMapped(dpy_, window);
        askFullScreen(dpy_, window);
        XSync(dpy_, False);
        windows_.push_back(window);
        const pid_t saver = startSaver(saver_, window);
        if (saver > 0)
            savers_.push_back(saver);
    }
}

void IdleDisplay::hide()
{
    // Told first, a display mode that has not yet found its window ends
    // quietly. Ending takes one the rest of its frame: on a busy machine,
    // with llvmpipe, more than a second at times (Debian 13, Xorg). Until
    // then it draws, so its window is only unmapped: had it gone, the display
    // mode's requests about it (and about what the driver made on it) would
    // fail, and Xlib ends a process on such errors, with status 1.
    const auto due = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (const pid_t saver : savers_)
        if (std::none_of(ending_.begin(), ending_.end(), [&](const auto& e) { return e.first == saver; })) {
            kill(saver, SIGTERM);
            ending_.emplace_back(saver, due);
        }
    for (const unsigned long window : windows_)
        XUnmapWindow(dpy_, window);
    leaving_.insert(leaving_.end(), windows_.begin(), windows_.end());
    windows_.clear();
    destroyLeftWindows();
}

void IdleDisplay::destroyLeftWindows()
{
    if (ending_.empty()) {
        for (const unsigned long window : leaving_)
            XDestroyWindow(dpy_, window);
        leaving_.clear();
    }
    XSync(dpy_, False);
}

int IdleDisplay::fd() const
{
    return ConnectionNumber(dpy_);
}

bool IdleDisplay::monitorsChanged()
{
    bool changed = false;
    while (XPending(dpy_)) {
        XEvent event;
        XNextEvent(dpy_, &event);
        XRRUpdateConfiguration(&event);
        changed = true;
    }
    return changed && !windows_.empty() && monitorsOf(dpy_) != monitors_;
}

bool IdleDisplay::ended(pid_t pid)
{
    const auto found = std::find(savers_.begin(), savers_.end(), pid);
    if (found == savers_.end())
        return false;
    savers_.erase(found);
    ending_.erase(std::remove_if(ending_.begin(), ending_.end(), [&](const auto& e) { return e.first == pid; }),
                  ending_.end());
    destroyLeftWindows();
    return true;
}

int IdleDisplay::waitMs() const
{
    if (ending_.empty())
        return -1;
    const auto first = std::min_element(ending_.begin(), ending_.end(),
                                        [](const auto& a, const auto& b) { return a.second < b.second; })->second;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(first - std::chrono::steady_clock::now());
    return int(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

void IdleDisplay::killLate()
{
    const auto now = std::chrono::steady_clock::now();
    const auto late = std::partition(ending_.begin(), ending_.end(), [&](const auto& e) { return e.second > now; });
    for (auto e = late; e != ending_.end(); ++e) {
        std::cerr << "ombrix-idle: " << saver_ << " (process " << e->first
                  << ") did not end within 5 s of being told: killed\n";
        kill(e->first, SIGKILL);
    }
    ending_.erase(late, ending_.end());
    destroyLeftWindows();
}

} // namespace idle
