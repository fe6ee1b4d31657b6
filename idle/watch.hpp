// A route by which the desktop tells ombrix-idle that it has been idle: each
// is a connection to the desktop, made when the object is made, and a watch
// for idle periods of a given length on it. One file a route: wayland.cpp
// (both Wayland protocols), mutter.cpp, screensaver.cpp.
#pragma once

#include "routes.hpp"

#include <string>

namespace idle {

enum class Heard { Nothing, Idle, Back };

class IdleWatch {
public:
    virtual ~IdleWatch() = default;

    // The routes this connection offers, and what was found, for the message
    // when the desktop offers none.
    virtual bool offers(Route route) const = 0;
    virtual std::string finding() const = 0;

    // Starts watching for idle periods of `seconds` through `route`, one it
    // offers.
    virtual void watch(Route route, unsigned long seconds) = 0;

    // What to wait on before the next call of heard(): a descriptor that
    // becomes readable (or -1), and at most how long (or -1: no limit).
    virtual int fd() const = 0;
    virtual int waitMs() const { return -1; }

    // Takes what the desktop said since the last call, its latest word:
    // an idle period began, or the user is back (a key, a button, a move
    // of the pointer, as the desktop counts input). Throws
    // std::runtime_error when the desktop has gone.
    virtual Heard heard() = 0;

    // Whether the desktop holds off idleness now (a video playing), where the
    // route does not already keep the idle period from beginning.
    virtual bool inhibited() { return false; }
};

} // namespace idle
