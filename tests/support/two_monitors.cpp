// Xorg with the dummy driver, which drives no hardware and offers sixteen
// outputs (DUMMY0 to DUMMY15), each a monitor once RandR gives it a mode:
// the nearest a virtual X server comes to a desktop with two monitors, as
// Xinerama, RandR and Wine report them. It runs on a configuration, a
// configuration directory and a log of its own, in a temporary directory,
// with no input devices but XTest's, and leaves the consoles alone.

#include "program.hpp"
#include "xserver.hpp"

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// The two monitors' modes, of which the screen's maximum size is the sum;
// the dummy driver refuses pixel clocks below some 10 MHz, hence the wide
// blanking (about 60 Hz either way).
const char* const kConfig = R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "320x180" 20.00 320 400 480 1600 180 182 184 200
  Modeline "240x180" 20.00 240 320 400 1600 180 182 184 200
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "320x180"
    Virtual 560 180
  EndSubSection
EndSection
)";

std::string position(const screen::Area& a)
{
    return std::to_string(a.x) + "x" + std::to_string(a.y);
}

} // namespace

XServer::XServer(const TwoMonitors& monitors) : width_(560), height_(180)
{
    char dir[] = "/tmp/ombrix-xorg-XXXXXX";
    if (!mkdtemp(dir))
        throw std::runtime_error("mkdtemp failed");
    configDir_ = dir;
    const std::string config = configDir_ + "/xorg.conf";
    const std::string configDir = configDir_ + "/xorg.conf.d";
    const std::string log = configDir_ + "/Xorg.log";
    std::ofstream(config) << kConfig;
    mkdir(configDir.c_str(), 0700);

    start({"Xorg", "-config", config, "-configdir", configDir, "-logfile", log, "-noreset", "-nolisten", "tcp",
           "-novtswitch", "-sharevts", "-keeptty", "vt63"});

    // The configuration's mode starts on DUMMY0 alone: give DUMMY1 the
    // second one, then place both. Until a client asks for the list of
    // monitors, Wine sees one monitor only: the list is asked for, and must
    // hold two.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"xrandr", "--addmode", "DUMMY1", "240x180"},
          std::vector<std::string>{"xrandr", "--output", "DUMMY0", "--mode", "320x180", "--pos",
                                   position(monitors.primary()), "--primary", "--output", "DUMMY1", "--mode",
                                   "240x180", "--pos", position(monitors.second())},
          std::vector<std::string>{"xrandr", "--listmonitors"}}) {
        Program xrandr(args, name_);
        int status = 0;
        const bool done = xrandr.waitExit(20, status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!done || (args[1] == "--listmonitors" && xrandr.output().find("Monitors: 2") == std::string::npos)) {
            end();
            throw std::runtime_error("xrandr could not lay out the monitors: " + xrandr.output() + xrandr.errors());
        }
    }
}
