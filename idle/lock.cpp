/*
 * Turns lock signals from two D-Bus connections into one remembered state that the caller polls.
 * The constructor subscribes on both buses with the object itself as callback data; nothing is
 * dispatched until said() processes the connections, which runs the callbacks, and they store
 * through heard(). Either bus may be absent, and the other still works.
 */
#include "lock.hpp"

#include <systemd/sd-bus.h>

#include <string>

namespace idle {

namespace {

int onActiveChanged(sd_bus_message* message, void* data, sd_bus_error*)
{
    // sd-bus writes a "b" value as an int, so a C++ bool here would be too small.
    int active = 0;
    if (sd_bus_message_read(message, "b", &active) >= 0)
        static_cast<LockWatch*>(data)->heard(active);
    return 0;
}

int onLock(sd_bus_message*, void* data, sd_bus_error*)
{
    static_cast<LockWatch*>(data)->heard(true);
    return 0;
}

int onUnlock(sd_bus_message*, void* data, sd_bus_error*)
{
    static_cast<LockWatch*>(data)->heard(false);
    return 0;
}

// Takes what has come on `bus`; false if it has gone.
bool process(sd_bus* bus)
{
    int result;
    // Each call handles at most one message, so it repeats until 0 (nothing left) or a negative
    // error.
    while ((result = sd_bus_process(bus, nullptr)) > 0) {
    }
    return result >= 0;
}

} // namespace

LockWatch::LockWatch()
{
    if (sd_bus_open_user(&session_) < 0) {
        session_ = nullptr;
    } else {
        for (const char* interface : {"org.gnome.ScreenSaver", "org.freedesktop.ScreenSaver"})
            sd_bus_match_signal(session_, nullptr, nullptr, nullptr, interface, "ActiveChanged", onActiveChanged,
                                this);
    }

    // logind's object for the session this program runs in, if any.
    if (sd_bus_open_system(&system_) < 0) {
        system_ = nullptr;
        return;
    }
    sd_bus_message* reply = nullptr;
    const char* path = nullptr;
    if (sd_bus_call_method(system_, "org.freedesktop.login1", "/org/freedesktop/login1",
                           "org.freedesktop.login1.Manager", "GetSession", nullptr, &reply, "s", "auto") >= 0 &&
        sd_bus_message_read(reply, "o", &path) >= 0) {
        // The string read from the reply belongs to it, so it is copied before the reply is
        // released.
        const std::string session = path;
        sd_bus_match_signal(system_, nullptr, "org.freedesktop.login1", session.c_str(),
                            "org.freedesktop.login1.Session", "Lock", onLock, this);
        sd_bus_match_signal(system_, nullptr, "org.freedesktop.login1", session.c_str(),
                            "org.freedesktop.login1.Session", "Unlock", onUnlock, this);
    } else {
        sd_bus_flush_close_unref(system_);
        system_ = nullptr;
    }
    sd_bus_message_unref(reply);
}

LockWatch::~LockWatch()
{
    if (session_)
        sd_bus_flush_close_unref(session_);
    if (system_)
        sd_bus_flush_close_unref(system_);
}

int LockWatch::sessionFd() const
{
    return session_ ? sd_bus_get_fd(session_) : -1;
}

int LockWatch::systemFd() const
{
    return system_ ? sd_bus_get_fd(system_) : -1;
}

// Only the latest signal counts: a lock followed by an unlock between two calls gives false.
std::optional<bool> LockWatch::said()
{
    // A bus that has gone says nothing more.
    if (session_ && !process(session_)) {
        // With the pointer null, sessionFd() gives -1, which poll() ignores, and the destructor
        // does not release the bus twice.
        sd_bus_flush_close_unref(session_);
        session_ = nullptr;
    }
    if (system_ && !process(system_)) {
        sd_bus_flush_close_unref(system_);
        system_ = nullptr;
    }
    std::optional<bool> locked = said_;
    said_.reset();
    return locked;
}

} // namespace idle
