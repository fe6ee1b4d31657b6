// sway's own commands, through its IPC socket (SWAYSOCK), for the display's
// windows: sway shows a new X window full screen on the output that has the
// focus, whatever place the window asks for, so the output at a monitor's
// place gets the focus before that monitor's window is mapped. idle/sway.cpp.
#pragma once

#include <string>

namespace idle {

class SwayIpc {
public:
    // Connects to sway at SWAYSOCK; connected() is false where there is none.
    SwayIpc();
    ~SwayIpc();
    SwayIpc(const SwayIpc&) = delete;
    SwayIpc& operator=(const SwayIpc&) = delete;

    bool connected() const { return fd_ >= 0; }

    // Gives the focus to the output at (x, y) of the X screen; false if
    // sway did not.
    bool focusOutputAt(int x, int y);

private:
    // Sends a message of `type` and returns sway's answer; empty on failure.
    std::string ask(unsigned type, const std::string& payload);

    int fd_ = -1;
};

} // namespace idle
