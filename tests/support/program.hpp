// A program (the real executable, or a helper such as a window manager),
// started as a child process on a given X display with its standard output
// and standard error captured, and ended (if still running) when the object goes away.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

class Program {
public:
    // `command` is the executable (or a command looked up in PATH) and its
    // arguments.
    Program(const std::vector<std::string>& command, const std::string& display,
            const std::vector<std::pair<std::string, std::string>>& env = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return pid_; }

    // Waits up to `seconds` for the process to end; true if it did, with its
    // wait status in `status`.
    bool waitExit(double seconds, int& status);
    bool running();

    std::string errors() const;
    std::string output() const;

    // A memory figure of the process from /proc, in KiB ("VmRSS" for the
    // resident memory now, "VmHWM" for its peak); -1 once the process is gone.
    long memoryKiB(const std::string& field) const;

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
    std::string errFile_;
    std::string outFile_;
};

// The running processes whose executable is `exe`, by their /proc entries.
std::vector<pid_t> processesOf(const std::string& exe);

// Seconds on a monotonic clock.
double now();
void sleepFor(double seconds);
