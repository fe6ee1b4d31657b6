// Idle periods from GNOME's compositor, mutter, which offers no Wayland idle
// protocol: its D-Bus API org.gnome.Mutter.IdleMonitor, on the session bus.
//
// AddIdleWatch(interval in ms) returns the id of a watch that signals
// WatchFired(id) once the user has been idle for the interval, and again
// after each input and a whole interval more; it lasts as long as the
// connection that added it. AddUserActiveWatch returns the id of a watch
// that fires once, at the next input: one is added at each idle period's
// beginning, for the user's return. mutter counts the input it takes itself (from
// devices and its remote desktop API); it knows nothing of inhibitors: those
// are gnome-session's, asked with IsInhibited before each start.

#include "mutter.hpp"

#include <systemd/sd-bus.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace idle {

namespace {

const char* const monitor = "org.gnome.Mutter.IdleMonitor";
const char* const monitorPath = "/org/gnome/Mutter/IdleMonitor/Core";

// Whether `name` is on the bus now: asked before calling a service, which
// the bus would otherwise try to start.
bool onBus(sd_bus* bus, const char* name)
{
    sd_bus_message* reply = nullptr;
    int has = 0;
    if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "NameHasOwner", nullptr, &reply, "s", name) >= 0)
        sd_bus_message_read(reply, "b", &has);
    sd_bus_message_unref(reply);
    return has;
}

int onWatchFired(sd_bus_message* message, void* data, sd_bus_error*)
{
    unsigned id = 0;
    if (sd_bus_message_read(message, "u", &id) >= 0)
        static_cast<MutterIdle*>(data)->fired(id);
    return 0;
}

} // namespace

void MutterIdle::fired(unsigned id)
{
    if (id == watch_)
        heard_ = Heard::Idle;
    else if (id == activeWatch_ && activeWatch_)
        heard_ = Heard::Back;
}

MutterIdle::MutterIdle()
{
    // The bus at DBUS_SESSION_BUS_ADDRESS, or else $XDG_RUNTIME_DIR/bus.
    if (sd_bus_open_user(&bus_) < 0) {
        bus_ = nullptr;
        finding_ = std::string("mutter's ") + monitor + ": no session bus";
        return;
    }
    offered_ = onBus(bus_, monitor);
    finding_ = std::string("mutter's ") + monitor + ": not on the session bus";
}

MutterIdle::~MutterIdle()
{
    if (bus_)
        sd_bus_flush_close_unref(bus_);
}

void MutterIdle::watch(Route, unsigned long seconds)
{
    if (sd_bus_match_signal(bus_, nullptr, monitor, monitorPath, monitor, "WatchFired", onWatchFired, this) < 0)
        throw std::runtime_error("cannot listen to mutter's idle watches");
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int result = sd_bus_call_method(bus_, monitor, monitorPath, monitor, "AddIdleWatch", &error, &reply, "t",
                                          std::uint64_t(seconds) * 1000);
    const bool added = result >= 0 && sd_bus_message_read(reply, "u", &watch_) >= 0;
    const std::string why = error.message ? error.message : "no watch";
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    if (!added)
        throw std::runtime_error("mutter's AddIdleWatch failed: " + why);
}

int MutterIdle::fd() const
{
    return sd_bus_get_fd(bus_);
}

Heard MutterIdle::heard()
{
    int result;
    while ((result = sd_bus_process(bus_, nullptr)) > 0) {
    }
    if (result < 0)
        throw std::runtime_error("the session bus has gone");
    const Heard word = heard_;
    heard_ = Heard::Nothing;
    if (word == Heard::Idle) {
        // Input between the idle watch's firing and this is not reported:
        // the next input is.
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        if (sd_bus_call_method(bus_, monitor, monitorPath, monitor, "AddUserActiveWatch", &error, &reply, "") < 0 ||
            sd_bus_message_read(reply, "u", &activeWatch_) < 0) {
            const std::string why = error.message ? error.message : "no watch";
            sd_bus_error_free(&error);
            sd_bus_message_unref(reply);
            throw std::runtime_error("mutter's AddUserActiveWatch failed: " + why);
        }
        sd_bus_message_unref(reply);
    }
    return word;
}

// gnome-session's inhibitors of idleness (flag 8), which a video player, say,
// takes; without gnome-session (mutter on its own) there are none.
bool MutterIdle::inhibited()
{
    if (!onBus(bus_, "org.gnome.SessionManager"))
        return false;
    sd_bus_message* reply = nullptr;
    int inhibited = 0;
    if (sd_bus_call_method(bus_, "org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager",
                           "IsInhibited", nullptr, &reply, "u", 8u) >= 0)
        sd_bus_message_read(reply, "b", &inhibited);
    sd_bus_message_unref(reply);
    return inhibited;
}

} // namespace idle
