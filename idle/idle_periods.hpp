// When ombrix-idle shows its display, and when it takes it away: shown when
// an idle period begins, unless the desktop holds off idleness (a video
// playing) or is locked; gone when the user is back, as the desktop says,
// and when the desktop locks. After it has gone, the next idle period shows
// it again, also one that begins once the desktop is unlocked.
#pragma once

#include "watch.hpp"

namespace idle {

class DisplayRule {
public:
    enum Action { Keep, Show, Hide };

    // What the desktop said, and whether it holds off idleness now.
    Action heard(Heard word, bool inhibited)
    {
        if (word == Heard::Idle && !shown_ && !inhibited && !locked_)
            return set(true);
        if (word == Heard::Back && shown_)
            return set(false);
        return Keep;
    }

    // The desktop locked, or unlocked.
    Action lock(bool locked)
    {
        locked_ = locked;
        return locked && shown_ ? set(false) : Keep;
    }

    // The display could not be shown, or went by itself.
    void gone() { shown_ = false; }

    bool shown() const { return shown_; }

private:
    Action set(bool shown)
    {
        shown_ = shown;
        return shown ? Show : Hide;
    }

    bool shown_ = false;
    bool locked_ = false;
};

// Readings of an X server's idle time, the time since its last input, which
// is all MIT-SCREEN-SAVER gives: they are turned into what the other routes
// say, the beginnings of idle periods of `timeoutMs` and the user's returns.
class IdleTime {
public:
    explicit IdleTime(long long timeoutMs) : timeoutMs_(timeoutMs) {}

    // A reading at `nowMs` on a monotonic clock: no input for `idleMs`.
    // An idle period of the whole timeout begins with the first reading of
    // at least the timeout, or with one whose last input came after the one
    // the period before was counted from; the user is back at a reading
    // whose last input came after that one. (An input between two readings
    // comes after the one before the last reading, which was at least a
    // timeout before; half a timeout leaves room for the readings' own
    // jitter.) Input and a whole timeout more between two readings (a busy
    // machine) is a new idle period.
    Heard read(long long nowMs, long long idleMs)
    {
        const long long lastInput = nowMs - idleMs;
        const bool idle = idleMs >= timeoutMs_;
        const bool inputSince = idle_ && lastInput > lastInput_ + timeoutMs_ / 2;
        const bool began = idle && (!idle_ || inputSince);
        idle_ = idle;
        if (began)
            lastInput_ = lastInput;
        return began ? Heard::Idle : inputSince ? Heard::Back : Heard::Nothing;
    }

    // How long to wait before the next reading after one of `idleMs`: until
    // the timeout would be reached, and while idle, a tenth of a second, to
    // notice the user's return well within half a second.
    long long nextReadingMs(long long idleMs) const { return idleMs < timeoutMs_ ? timeoutMs_ - idleMs : 100; }

private:
    long long timeoutMs_;
    bool idle_ = false;
    long long lastInput_ = 0;
};

} // namespace idle
