// Idle periods from a Wayland compositor, through one of two protocols:
//
// - ext_idle_notifier_v1 (wayland-protocols, staging): kwin 5.27, sway from
//   1.10 on. Its idle notification (get_idle_notification) comes after the
//   timeout without input, and not while a client inhibits idleness
//   (zwp_idle_inhibit_manager_v1: a video player, say).
// - org_kde_kwin_idle (Plasma's protocols): kwin, and sway 1.7, which has no
//   other; sway holds its timeouts off while a client inhibits idleness.
//
// Each gives an event "idle" after the timeout of no input on the seat, and
// "resumed" on the next input; after that the next "idle" comes only after a
// whole timeout again.

#include "wayland.hpp"

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"

#include <wayland-client.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <poll.h>

namespace idle {

namespace {

struct Globals {
    wl_seat** seat;
    ext_idle_notifier_v1** notifier;
    org_kde_kwin_idle** kdeIdle;
};

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t)
{
    const Globals& g = *static_cast<Globals*>(data);
    // Input on any seat counts for the compositor's idleness; the first seat
    // is the one to name.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !*g.seat)
        *g.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0)
        *g.notifier = static_cast<ext_idle_notifier_v1*>(
            wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0)
        *g.kdeIdle = static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
}

void globalRemoved(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener registryListener{global, globalRemoved};

void idled(void* data, ext_idle_notification_v1*)
{
    static_cast<WaylandIdle*>(data)->said(Heard::Idle);
}

void resumed(void* data, ext_idle_notification_v1*)
{
    static_cast<WaylandIdle*>(data)->said(Heard::Back);
}

const ext_idle_notification_v1_listener notificationListener{idled, resumed};

void kdeIdle(void* data, org_kde_kwin_idle_timeout*)
{
    static_cast<WaylandIdle*>(data)->said(Heard::Idle);
}

void kdeResumed(void* data, org_kde_kwin_idle_timeout*)
{
    static_cast<WaylandIdle*>(data)->said(Heard::Back);
}

const org_kde_kwin_idle_timeout_listener timeoutListener{kdeIdle, kdeResumed};

} // namespace

WaylandIdle::WaylandIdle()
{
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) {
        finding_ = "Wayland's ext_idle_notifier_v1 and org_kde_kwin_idle: no Wayland display (WAYLAND_DISPLAY is not set)";
        return;
    }
    display_ = wl_display_connect(name);
    if (!display_) {
        finding_ = std::string("Wayland's ext_idle_notifier_v1 and org_kde_kwin_idle: cannot connect to the Wayland "
                               "display ") + name;
        return;
    }
    Globals globals{&seat_, &notifier_, &kdeIdle_};
    wl_registry* registry = wl_display_get_registry(display_);
    wl_registry_add_listener(registry, &registryListener, &globals);
    wl_display_roundtrip(display_);
    wl_registry_destroy(registry);
    finding_ = std::string("Wayland's ext_idle_notifier_v1 and org_kde_kwin_idle: the Wayland display ") + name +
               (seat_ ? " offers neither" : " has no seat");
}

WaylandIdle::~WaylandIdle()
{
    if (notification_)
        ext_idle_notification_v1_destroy(notification_);
    if (kdeTimeout_)
        org_kde_kwin_idle_timeout_release(kdeTimeout_);
    if (notifier_)
        ext_idle_notifier_v1_destroy(notifier_);
    if (kdeIdle_)
        org_kde_kwin_idle_destroy(kdeIdle_);
    if (seat_)
        wl_seat_destroy(seat_);
    if (display_)
        wl_display_disconnect(display_);
}

bool WaylandIdle::offers(Route route) const
{
    return seat_ && ((route == Route::ExtIdleNotifier && notifier_) || (route == Route::KdeIdle && kdeIdle_));
}

void WaylandIdle::watch(Route route, unsigned long seconds)
{
    const std::uint32_t ms = std::uint32_t(seconds * 1000);
    if (route == Route::ExtIdleNotifier) {
        notification_ = ext_idle_notifier_v1_get_idle_notification(notifier_, ms, seat_);
        ext_idle_notification_v1_add_listener(notification_, &notificationListener, this);
    } else {
        kdeTimeout_ = org_kde_kwin_idle_get_idle_timeout(kdeIdle_, seat_, ms);
        org_kde_kwin_idle_timeout_add_listener(kdeTimeout_, &timeoutListener, this);
    }
    if (wl_display_flush(display_) < 0)
        throw std::runtime_error("the Wayland connection failed");
}

int WaylandIdle::fd() const
{
    return wl_display_get_fd(display_);
}

Heard WaylandIdle::heard()
{
    // Reads what has come, without waiting, and handles it.
    while (wl_display_prepare_read(display_) != 0)
        wl_display_dispatch_pending(display_);
    pollfd readable{wl_display_get_fd(display_), POLLIN, 0};
    const bool ready = poll(&readable, 1, 0) > 0;
    if (ready)
        wl_display_read_events(display_);
    else
        wl_display_cancel_read(display_);
    wl_display_dispatch_pending(display_);
    wl_display_flush(display_);
    if (wl_display_get_error(display_))
        throw std::runtime_error("the Wayland compositor has gone");
    const Heard word = heard_;
    heard_ = Heard::Nothing;
    return word;
}

} // namespace idle
