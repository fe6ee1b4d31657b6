// XScreenSaver 6 on a test's X server, as a user would run it: the daemon
// runs as an unprivileged user (nobody) with a home directory of its own,
// whose ~/.xscreensaver runs one display mode and nothing else. Ended, and its
// home removed, when the object goes away.
//
// XScreenSaver runs a display mode in a helper process (xscreensaver-gfx),
// which ends the display mode with SIGTERM and exits without waiting for it.
// The test process takes in such orphans (it becomes their subreaper), so
// that a display mode's own exit status can be read.
#pragma once

#include "program.hpp"

#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

class XServer;

class XScreenSaver {
public:
    // `programsLine` is the display mode's command as ~/.xscreensaver's
    // `programs:` line gives it. Returns once the daemon answers.
    XScreenSaver(const XServer& server, const std::string& programsLine);
    ~XScreenSaver();
    XScreenSaver(const XScreenSaver&) = delete;
    XScreenSaver& operator=(const XScreenSaver&) = delete;

    // Runs `xscreensaver-command OPTION` ("-activate", "-deactivate"); true
    // if it succeeded.
    bool command(const std::string& option);

    // What the daemon and its helpers logged (it runs with -verbose).
    std::string log() const { return daemon_->errors(); }

    // The running process whose executable is `exe`, waiting up to `seconds`
    // for one; -1 if none.
    static pid_t process(const std::string& exe, double seconds);

    // Waits up to `seconds` for a display mode that XScreenSaver started to
    // end; true, with its wait status in `status`, once it has ended and come
    // back to this process. One that ends while xscreensaver-gfx still runs
    // it is reaped there, and never comes back.
    static bool waitEnded(pid_t pid, double seconds, int& status);

private:
    const XServer& server_;
    std::string home_;
    std::unique_ptr<Program> daemon_;
};
