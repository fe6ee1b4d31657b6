// Whether the desktop is locked, as it says on its buses: the screensaver
// interfaces' ActiveChanged signal on the session bus (org.gnome.ScreenSaver
// from GNOME Shell, org.freedesktop.ScreenSaver from KDE Plasma and others),
// true when the desktop raises its shield or locks, false when it lowers it;
// and, where logind runs, its Lock and Unlock signals for this session on the
// system bus. A desktop that says neither is never taken for locked.
#pragma once

#include <optional>

struct sd_bus;

namespace idle {

class LockWatch {
public:
    LockWatch();
    ~LockWatch();
    LockWatch(const LockWatch&) = delete;
    LockWatch& operator=(const LockWatch&) = delete;

    // What to wait on: the session bus and the system bus, or -1.
    int sessionFd() const;
    int systemFd() const;

    // Takes what was said since the last call: whether the desktop is
    // locked now, if it said so.
    std::optional<bool> said();

    // Called for each signal.
    void heard(bool locked) { said_ = locked; }

private:
    sd_bus* session_ = nullptr;
    sd_bus* system_ = nullptr;
    std::optional<bool> said_;
};

} // namespace idle
