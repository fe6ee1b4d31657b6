// A private virtual X server for one test, on a display number the server
// picks itself, so that tests never share a screen: Xvfb with one screen, or
// Xorg with two monitors.
#pragma once

typedef struct _XDisplay Display;

#include "screen.hpp"

#include <string>
#include <vector>
#include <sys/types.h>

// Two monitors side by side on one X screen: the primary, 320x180, and a
// second one, 240x180, right or left of it. The X screen's top-left corner
// is the left monitor's; on Windows the primary's is (0, 0), so with the
// second monitor on the left the desktop starts at x = -240.
struct TwoMonitors {
    enum Side { SecondRight, SecondLeft };
    Side side;

    screen::Area primary() const { return {side == SecondLeft ? 240 : 0, 0, 320, 180}; }
    screen::Area second() const { return {side == SecondLeft ? 0 : 320, 0, 240, 180}; }
};

class XServer {
public:
    XServer(int width, int height);
    // Xorg with its dummy driver, the monitors laid out through RandR
    // (tests/support/two_monitors.cpp).
    explicit XServer(const TwoMonitors& monitors);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& display() const { return name_; }
    Display* connection() const { return dpy_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    // Starts the server `command` (its program, then its arguments but the
    // display), waits for it to name its display and connects to it; ends
    // the server and throws if it does not come up.
    void start(std::vector<std::string> command);
    // Ends the server and removes what it was given.
    void end();

    pid_t pid_ = -1;
    std::string configDir_;  // Xorg's configuration and log, removed with it
    std::string name_;
    Display* dpy_ = nullptr;
    int width_;
    int height_;
};
