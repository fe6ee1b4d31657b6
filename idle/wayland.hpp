// The Wayland routes: ext_idle_notifier_v1 and org_kde_kwin_idle, on the
// compositor at WAYLAND_DISPLAY.
#pragma once

#include "watch.hpp"

// The constructor connects and binds what the compositor offers; watch() then asks for idle events
// on the seat, and heard() dispatches them, the listeners passing each to said().
struct wl_display;
struct wl_seat;
struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;

namespace idle {

class WaylandIdle : public IdleWatch {
public:
    WaylandIdle();
    ~WaylandIdle() override;

    bool offers(Route route) const override;
    std::string finding() const override { return finding_; }
    void watch(Route route, unsigned long seconds) override;
    int fd() const override;
    Heard heard() override;

    // Called by the protocols' listeners.
    void said(Heard word) { heard_ = word; }

private:
    // Disconnected last in the destructor, as the objects below live on this connection.
    wl_display* display_ = nullptr;
    wl_seat* seat_ = nullptr;
    ext_idle_notifier_v1* notifier_ = nullptr;
    ext_idle_notification_v1* notification_ = nullptr;
    org_kde_kwin_idle* kdeIdle_ = nullptr;
    org_kde_kwin_idle_timeout* kdeTimeout_ = nullptr;
    // One word, not a queue: if Idle and Back arrive together, heard() returns Back, then Nothing.
    Heard heard_ = Heard::Nothing;
    std::string finding_;
};

} // namespace idle
