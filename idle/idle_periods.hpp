// When ombrix-idle starts Ombrix Set: once per idle period, and never a
// second while the one it started runs.
#pragma once

namespace idle {

class OncePerIdlePeriod {
public:
    // The desktop has just been idle for the time asked: true if Ombrix Set
    // is to be started now. Not while the one started before still runs (its
    // own start, or input too small to end it, may begin another idle
    // period), nor while the desktop holds off idleness (`inhibited`).
    bool idleBegan(bool inhibited)
    {
        if (running_ || inhibited)
            return false;
        running_ = true;
        return true;
    }

    // The one started has ended, or could not be started. The next starts
    // only when a new idle period begins, after the user's input.
    void ended() { running_ = false; }

    bool running() const { return running_; }

private:
    bool running_ = false;
};

// Readings of an X server's idle time, the time since its last input, which
// is all MIT-SCREEN-SAVER gives: they are turned into the beginnings of idle
// periods of `timeoutMs`, as the other routes report them.
class IdleTime {
public:
    explicit IdleTime(long long timeoutMs) : timeoutMs_(timeoutMs) {}

    // A reading at `nowMs` on a monotonic clock: no input for `idleMs`.
    // True if an idle period of the whole timeout begins with it: the first
    // reading of at least the timeout, or one whose last input came after
    // the one the period before was counted from. (An input between two
    // readings comes after the one before the last reading, which was at
    // least a timeout before; half a timeout leaves room for the readings'
    // own jitter.)
    bool reached(long long nowMs, long long idleMs)
    {
        const long long lastInput = nowMs - idleMs;
        const bool idle = idleMs >= timeoutMs_;
        const bool began = idle && (!idle_ || lastInput > lastInput_ + timeoutMs_ / 2);
        idle_ = idle;
        if (began)
            lastInput_ = lastInput;
        return began;
    }

    // How long to wait before the next reading after one of `idleMs`: until
    // the timeout would be reached, and while idle, a second, to notice
    // input before the next idle period.
    long long nextReadingMs(long long idleMs) const { return idleMs < timeoutMs_ ? timeoutMs_ - idleMs : 1000; }

private:
    long long timeoutMs_;
    bool idle_ = false;
    long long lastInput_ = 0;
};

} // namespace idle
