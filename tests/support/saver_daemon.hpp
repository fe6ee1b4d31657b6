// The screensaver daemon of MATE (mate-screensaver) or Xfce
// (xfce4-screensaver) on a test's X server, in a D-Bus session of its own,
// with the display mode installed as the package installs it and chosen
// through the daemon's own settings. Ended, with its session, when the object
// goes away.
//
// The daemons run only programs from the folders they search, among them
// /usr/libexec/xscreensaver: the installed tree (DESTDIR, prefix /usr) is
// laid over that folder in a mount namespace of the daemon's own, so the
// machine's /usr stays as it is, and its share/ comes first in
// XDG_DATA_DIRS, where the daemon's menu finds the entry. Taking a mount
// namespace takes root.
#pragma once

#include "program.hpp"

#include <memory>
#include <string>

#include <sys/types.h>

class XServer;

class SaverDaemon {
public:
    enum Kind { Mate, Xfce };

    // `usr` is the installed tree's usr/; `theme` the id selected, as the
    // daemon's settings name it. Returns once the daemon answers.
    SaverDaemon(const XServer& server, Kind kind, const std::string& usr, const std::string& theme);
    ~SaverDaemon();
    SaverDaemon(const SaverDaemon&) = delete;
    SaverDaemon& operator=(const SaverDaemon&) = delete;

    // Runs the daemon's command tool with `option` ("--activate",
    // "--deactivate"); true if it succeeded.
    bool command(const std::string& option);

    // The display mode's process, the daemon's child whose command starts
    // with `argv0`, waiting up to `seconds` for one; -1 if none.
    pid_t child(const std::string& argv0, double seconds) const;

    // The daemon's debugging log.
    std::string log() const;

    // Whether the log says that the daemon took its display mode's process
    // `pid` back with exit status 0, waiting up to `seconds` for it to say
    // either way; "still running" or "ended with a status other than 0"
    // otherwise.
    bool endedWithStatusZero(pid_t pid, double seconds, std::string& why) const;

private:
    // Ends the daemon and its session, and removes their files.
    void stop();

    const XServer& server_;
    Kind kind_;
    std::string dir_;
    std::string bus_;
    std::unique_ptr<Program> dbus_;
    std::unique_ptr<Program> daemon_;
};
