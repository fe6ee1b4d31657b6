#include "sway.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const uid_t nobody = 65534;

bool asRoot()
{
    return geteuid() == 0;
}

// The command as the desktop's user runs it.
std::vector<std::string> asDesktopUser(std::vector<std::string> command)
{
    if (asRoot())
        command.insert(command.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    return command;
}

void ownedByDesktopUser(const std::string& path)
{
    if (asRoot() && chown(path.c_str(), nobody, nobody) != 0)
        throw std::runtime_error("cannot hand " + path + " to nobody");
}

// Xwayland lets only its own user's programs in: its user lets root's in too,
// as `xhost +si:localuser:root` would.
void letRootIn(const std::string& display)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
            _exit(1);
        Display* dpy = XOpenDisplay(display.c_str());
        if (!dpy)
            _exit(2);
        char type[] = "localuser", user[] = "root";
        XServerInterpretedAddress address{int(sizeof type - 1), int(sizeof user - 1), type, user};
        XHostAddress host{FamilyServerInterpreted, int(sizeof address), reinterpret_cast<char*>(&address)};
        XAddHost(dpy, &host);
        XCloseDisplay(dpy);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("cannot let root onto Xwayland at " + display);
}

} // namespace

Sway::Sway(int width, int height, const std::string& configLine) : width_(width), height_(height)
{
    // Xwayland's socket goes where every X server's does; on a machine that
    // has run none yet, the directory is made as X servers make it.
    if (asRoot() && mkdir("/tmp/.X11-unix", 01777) == 0)
        chmod("/tmp/.X11-unix", 01777);

    char dir[] = "/tmp/ombrix-sway-XXXXXX";
    if (!mkdtemp(dir))
        throw std::runtime_error("mkdtemp failed");
    dir_ = dir;
    chmod(dir, 0755);
    const std::string home = dir_ + "/home", runtime = dir_ + "/run";
    mkdir(home.c_str(), 0755);
    mkdir(runtime.c_str(), 0700);
    ownedByDesktopUser(home);
    ownedByDesktopUser(runtime);

    // Once up, sway writes where its clients find it, and starts wayvnc.
    const std::string config = home + "/config";
    std::ofstream(config) << "xwayland force\n"
                          << "output HEADLESS-1 mode " << width << "x" << height << "\n"
                          << "exec wayvnc --unix-socket " << runtime << "/vnc\n"
                          << "exec printenv DISPLAY WAYLAND_DISPLAY SWAYSOCK >" << home << "/found && mv " << home
                          << "/found " << home << "/session\n"
                          << configLine << "\n";
    sway_ = std::make_unique<Program>(asDesktopUser({"sway", "--config", config}), "",
                                      std::vector<std::pair<std::string, std::string>>{
                                          {"HOME", home},
                                          {"XDG_RUNTIME_DIR", runtime},
                                          {"WLR_BACKENDS", "headless"},
                                          {"WLR_LIBINPUT_NO_DEVICES", "1"},
                                          {"WLR_RENDERER", "pixman"}});

    try {
        connect(home, runtime);
    } catch (...) {
        stop();
        throw;
    }
}

void Sway::connect(const std::string& home, const std::string& runtime)
{
    const double until = now() + 30;
    while (!std::filesystem::exists(home + "/session") && sway_->running() && now() < until)
        sleepFor(0.05);
    std::ifstream session(home + "/session");
    if (!std::getline(session, display_) || !std::getline(session, wayland_) || !std::getline(session, swaysock_))
        throw std::runtime_error("sway did not come up: " + sway_->errors());

    while (!input_ && now() < until) {
        try {
            input_ = std::make_unique<RfbClient>(runtime + "/vnc");
        } catch (const std::runtime_error&) {
            sleepFor(0.05);
        }
    }
    if (!input_)
        throw std::runtime_error("wayvnc did not come up: " + sway_->errors());

    if (asRoot())
        letRootIn(display_);
    dpy_ = XOpenDisplay(display_.c_str());
    if (!dpy_)
        throw std::runtime_error("cannot connect to Xwayland at " + display_);
    // The compositor draws the pointer into its screenshots: over X windows
    // it is hidden while this connection lasts, so that they show the
    // windows alone.
    XFixesHideCursor(dpy_, DefaultRootWindow(dpy_));
    XSync(dpy_, False);
}

Sway::~Sway()
{
    stop();
}

void Sway::stop()
{
    if (dpy_)
        XCloseDisplay(dpy_);
    input_.reset();
    // Ended gently, sway ends Xwayland and wayvnc with it.
    kill(sway_->pid(), SIGTERM);
    int status;
    sway_->waitExit(10, status);
    sway_.reset();
    std::filesystem::remove_all(dir_);
}

void Sway::run(const std::vector<std::string>& command) const
{
    Program program(asDesktopUser(command), "",
                    {{"HOME", dir_ + "/home"}, {"XDG_RUNTIME_DIR", dir_ + "/run"}, {"WAYLAND_DISPLAY", wayland_}});
    int status = 0;
    if (!program.waitExit(30, status) || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(command.front() + " failed: " + program.errors());
}

std::vector<std::uint8_t> Sway::capture() const
{
    const std::string file = dir_ + "/home/shot.ppm";
    run({"grim", "-t", "ppm", file});
    // A binary PPM: "P6", width, height, 255, one white space, the pixels.
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    std::vector<std::uint8_t> rgb(std::size_t(w) * std::size_t(h) * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
    if (magic != "P6" || max != 255 || w != width_ || h != height_ || !in)
        throw std::runtime_error("grim wrote no picture of the output");
    return rgb;
}

void Sway::command(const std::string& text) const
{
    // swaymsg says why a command failed on its standard output.
    run({"sh", "-c", "exec swaymsg \"$@\" >&2", "swaymsg", "--socket", swaysock_, text});
}
