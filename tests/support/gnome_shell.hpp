// GNOME Shell itself as the tests' Wayland desktop: headless with one
// virtual monitor, input as on mutter (it is mutter with GNOME's shell in
// it), and a lock screen.
//
// GNOME Shell raises a lock screen only where a display manager answers on
// the system bus and systemd runs. It gets a system bus of the test's own,
// where a stand-in answers GDM's version and nothing else, and, where this
// machine has no /run/systemd/seats (a Debian root made for the tests), a
// /run of its own that has it (which takes root).
#pragma once

#include "mutter.hpp"

#include <memory>

class GnomeShell : public Mutter {
public:
    GnomeShell(int width, int height);
    ~GnomeShell() override;

    // By way of the bottom-right corner: the top-left one is GNOME Shell's
    // hot corner, which opens the Overview.
    void placePointer(int x, int y) override;

    // Locks the screen, as the user's Super+L does; returns once the lock
    // screen is up.
    void lock();

private:
    // Finds Xwayland's display, connects the input and the test, and closes
    // the Overview.
    void start();
    // Waits for the Overview, which GNOME Shell shows when it starts, and
    // closes it: windows mapped while it is open stay in it.
    void closeOverview();

    class DisplayManager;
    std::unique_ptr<Program> systemBus_;
    std::unique_ptr<DisplayManager> displayManager_;
};
