// ombrix-idle's display: on each monitor a window of its own, full screen,
// the pointer hidden over it, and in each the display mode (ombrix-saver)
// drawing the whole picture at that monitor's size, one frame per animation
// step at most. The windows are X windows, through Xwayland on Wayland
// desktops (linux/screen_window.hpp); under sway each monitor's output gets
// the focus before its window is mapped (idle/sway.hpp).
//
// Hiding it unmaps the windows and tells the display modes to end (SIGTERM);
// one that has not ended 5 s later is killed (SIGKILL). The windows are
// destroyed once no display mode told to end is left. If ombrix-idle ends in
// any way, the X server destroys its windows with its connection, and the
// display modes end on that. The pointer is never
// moved: a moved pointer was taken for the user's input on mutter.
#pragma once

#include "../include/screen_layout.hpp"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

typedef struct _XDisplay Display;

namespace idle {

class IdleDisplay {
public:
    // On the X display at DISPLAY, with the display mode `saver`.
    explicit IdleDisplay(std::string saver);
    ~IdleDisplay();
    IdleDisplay(const IdleDisplay&) = delete;
    IdleDisplay& operator=(const IdleDisplay&) = delete;

    bool connected() const { return dpy_ != nullptr; }

    void show();
    void hide();

    // The X connection, to wait on; takes what came on it: true if the
    // monitors are other than those shown.
    int fd() const;
    bool monitorsChanged();

    // A child process has ended: true if it was one of the display modes
    // started, which is then forgotten.
    bool ended(pid_t pid);

    // Milliseconds until a display mode told to end is due to be killed, or
    // -1 if none is; and kills those due.
    int waitMs() const;
    void killLate();

private:
    // Destroys the windows left, once no display mode told to end is left.
    void destroyLeftWindows();

    Display* dpy_ = nullptr;
    std::string saver_;
    unsigned long noCursor_ = 0;
    std::vector<ScreenRect> monitors_;
    std::vector<unsigned long> windows_;
    // Windows unmapped, to be destroyed once their display modes have ended.
    std::vector<unsigned long> leaving_;
    std::vector<pid_t> savers_;
    // The display modes told to end, each with when it is killed.
    std::vector<std::pair<pid_t, std::chrono::steady_clock::time_point>> ending_;
};

} // namespace idle
