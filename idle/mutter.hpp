// The GNOME route: mutter's IdleMonitor on the session bus, and
// gnome-session's inhibitors.
#pragma once

#include "watch.hpp"

struct sd_bus;

namespace idle {

class MutterIdle : public IdleWatch {
public:
    MutterIdle();
    ~MutterIdle() override;

    bool offers(Route route) const override { return route == Route::MutterIdleMonitor && offered_; }
    std::string finding() const override { return finding_; }
    void watch(Route route, unsigned long seconds) override;
    int fd() const override;
    Heard heard() override;
    bool inhibited() override;

    // Called for each WatchFired signal.
    void fired(unsigned id);

private:
    sd_bus* bus_ = nullptr;
    bool offered_ = false;
    unsigned watch_ = 0;
    unsigned activeWatch_ = 0;
    Heard heard_ = Heard::Nothing;
    std::string finding_;
};

} // namespace idle
