// The X route: MIT-SCREEN-SAVER's idle time, on the X server at DISPLAY.
#pragma once

#include "idle_periods.hpp"
#include "watch.hpp"

#include <memory>

typedef struct _XDisplay Display;

namespace idle {

class ScreenSaverIdle : public IdleWatch {
public:
    ScreenSaverIdle();
    ~ScreenSaverIdle() override;

    bool offers(Route route) const override { return route == Route::ScreenSaver && offered_; }
    // Whether the X display is Xwayland, where the idle time is not the desktop's.
    bool xwayland() const { return xwayland_; }
    std::string finding() const override { return finding_; }
    void watch(Route route, unsigned long seconds) override;
    int fd() const override { return -1; }
    int waitMs() const override { return waitMs_; }
    Heard heard() override;

private:
    Display* dpy_ = nullptr;
    bool offered_ = false;
    bool xwayland_ = false;
    std::unique_ptr<IdleTime> idleTime_;
    int waitMs_ = 0;
    std::string finding_;
};

} // namespace idle
