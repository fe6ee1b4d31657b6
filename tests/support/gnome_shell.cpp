/*
 * Runs GNOME Shell for the tests with a session bus, a system bus and a small display manager
 * service of their own. The constructor starts the buses, puts the service on the system bus, then
 * launches the shell and lets start() find its X display and connect. A launch that hangs in a
 * forked child is thrown away and repeated on the same buses. The service answers from its own
 * thread, which has the connection to itself until the destructor joins it. The shell ends before
 * the service, and the service before its bus.
 */
#include "gnome_shell.hpp"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <signal.h>
#include <unistd.h>

// GDM's version, on the system bus at `address`, from a thread of its own.
class GnomeShell::DisplayManager {
public:
    // The object is added before the name is requested, so whoever sees the name can already ask
    // it. The thread starts last, when nothing else here touches bus_ any more.
    explicit DisplayManager(const std::string& address)
    {
        bus_ = connectBus(address);
        if (sd_bus_add_object_vtable(bus_, nullptr, "/org/gnome/DisplayManager/Manager",
                                     "org.gnome.DisplayManager.Manager", vtable, nullptr) < 0 ||
            sd_bus_request_name(bus_, "org.gnome.DisplayManager", 0) < 0) {
            // The destructor does not run for a constructor that throws, so the connection is
            // closed here.
            sd_bus_flush_close_unref(bus_);
            throw std::runtime_error("cannot answer as the display manager on " + address);
        }
        thread_ = std::thread([this] {
            while (!stop_) {
                // sd_bus_process returns above zero while it finds work, so the queue is emptied
                // before waiting. The wait is in microseconds: an idle thread looks at stop_ again
                // after 0.1 seconds.
                while (sd_bus_process(bus_, nullptr) > 0) {
                }
                sd_bus_wait(bus_, 100000);
            }
        });
    }
    ~DisplayManager()
    {
        // The connection may be closed only after the join, since the thread uses it until then.
        stop_ = true;
        thread_.join();
        sd_bus_flush_close_unref(bus_);
    }

private:
    static int version(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
    {
        // The type "s" must agree with the one the table below declares for the property.
        return sd_bus_message_append(reply, "s", "43.0");
    }
    static constexpr sd_bus_vtable vtable[] = {SD_BUS_VTABLE_START(0),
                                               SD_BUS_PROPERTY("Version", "s", version, 0,
                                                               SD_BUS_VTABLE_PROPERTY_CONST),
                                               SD_BUS_VTABLE_END};
    sd_bus* bus_ = nullptr;
    // Atomic, as the destructor sets it in one thread while the loop reads it in another.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

namespace {

// The X display whose lock file names the compositor, which made it for
// Xwayland, once its socket is there; empty if none within a minute.
std::string displayOf(Program& compositor)
{
    const double until = now() + 60;
    while (now() < until && compositor.running()) {
        for (int n = 0; n < 64; ++n) {
            // The lock file holds its owner's process id as text, and >> skips the padding before
            // it. With compositor 4242, a /tmp/.X3-lock saying 4242 and a socket X3 give ":3".
            std::ifstream lock("/tmp/.X" + std::to_string(n) + "-lock");
            pid_t owner = 0;
            if (lock >> owner && owner == compositor.pid() &&
                std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)))
                return ":" + std::to_string(n);
        }
        sleepFor(0.1);
    }
    return "";
}

// A child of process `pid` that runs the same program, forked and not gone on
// to another: 0 if none.
pid_t stuckChild(pid_t pid)
{
    // A process that has gone, or whose link may not be read, gives an empty path rather than an
    // exception. Hence the check for an empty program below: two unreadable links would compare
    // equal.
    const auto programOf = [](const std::filesystem::path& process) {
        std::error_code error;
        return std::filesystem::read_symlink(process / "exe", error);
    };
    const std::filesystem::path program = programOf("/proc/" + std::to_string(pid));
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
            continue;
        // The name in parentheses may itself hold spaces or brackets, so the fields are counted
        // from the last ")". From "4321 (a b) S 4242 1" this leaves "S 4242 1": the state, then
        // the parent.
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        char state;
        pid_t parent = 0;
        rest >> state >> parent;
        // Xwayland is a child of the shell too, but runs another executable; only a child still on
        // the shell's own matches.
        if (parent == pid && !program.empty() && programOf(entry.path()) == program)
            return std::stoi(entry.path().filename().string());
    }
    return 0;
}

} // namespace

GnomeShell::GnomeShell(int width, int height) : Mutter("gnome-shell", width, height)
{
    try {
        // Both buses and the display manager are up before the shell starts, and they serve every
        // attempt below.
        const std::string address = startSessionBus();
        const std::string systemSocket = runtime() + "/system_bus";
        systemBus_ = startBus(systemSocket);
        displayManager_ = std::make_unique<DisplayManager>("unix:path=" + systemSocket);

        std::vector<std::string> command = asDesktopUser(
            {"gnome-shell", "--headless", "--wayland", "--virtual-monitor",
             std::to_string(width) + "x" + std::to_string(height)});
        if (!std::filesystem::exists("/run/systemd/seats")) {
            if (geteuid() != 0)
                throw std::runtime_error("GNOME Shell locks only where /run/systemd/seats is, and only root can "
                                         "give it a /run of its own that has it");
            // Mounting takes root, so this goes in front of setpriv. The last "sh" becomes the
            // script's $0, leaving "$@" as the original command. Each program executes the next in
            // its place, so the process id is in the end GNOME Shell's, as displayOf needs.
            command.insert(command.begin(), {"unshare", "--mount", "--propagation", "private", "sh", "-c",
                                             "mount -t tmpfs -o mode=755 run /run && mkdir -p /run/systemd/seats && "
                                             "exec \"$@\"",
                                             "sh"});
        }
        // At most five starts: a success breaks out, while a failure without a stuck child, or the
        // fifth failure, is thrown on.
        for (int attempt = 1;; ++attempt) {
            compositor_ = std::make_unique<Program>(
                command, "",
                environment({{"DBUS_SESSION_BUS_ADDRESS", address},
                             {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + systemSocket},
                             {"GSETTINGS_BACKEND", "memory"}}));
            try {
                start();
                break;
            } catch (const std::runtime_error&) {
                // GNOME Shell forks to start ibus-daemon and runs JavaScript
                // in the child before it starts the program there: at times
                // (1 to 3 starts in 10 here) the child waits forever for a lock
                // another thread held at the fork, and GNOME Shell for the
                // child. Only then is it started again; the child is ended
                // in any case, since it holds GNOME Shell's sockets, and
                // Xwayland's with them.
                const pid_t stuck = stuckChild(compositor_->pid());
                if (stuck != 0)
                    kill(stuck, SIGKILL);
                if (stuck == 0 || attempt == 5)
                    throw;
                std::cerr << "GNOME Shell hung at its start, in a child it forked and that never started its "
                             "program: starting it again\n";
                // Input and X connections belong to the attempt that failed and are dropped before
                // the shell is killed, so that Xlib does not meet a vanished server.
                endInput();
                if (dpy_)
                    XCloseDisplay(dpy_);
                dpy_ = nullptr;
                kill(compositor_->pid(), SIGKILL);
                int status;
                compositor_->waitExit(10, status);
            }
        }
    } catch (const std::runtime_error& e) {
        // The output is read before endCompositor resets compositor_, which is still null if a bus
        // failed to start. Filesystem errors arrive here as well, being runtime errors.
        const std::string said = compositor_ ? compositor_->errors() : "";
        endInput();
        endCompositor();
        throw std::runtime_error(std::string(e.what()) + "; GNOME Shell said: " + said);
    }
}

void GnomeShell::start()
{
    // It runs no session command: Xwayland's display is the one whose lock
    // file it wrote, its cookie the last one it wrote in its runtime
    // directory.
    const std::string display = displayOf(*compositor_);
    if (display.empty())
        throw std::runtime_error("GNOME Shell made no X display for Xwayland");
    // Earlier attempts may have left their cookies in the same directory, so the latest write time
    // decides.
    std::string cookie;
    for (const auto& entry : std::filesystem::directory_iterator(runtime()))
        if (entry.path().filename().string().rfind(".mutter-Xwaylandauth.", 0) == 0 &&
            (cookie.empty() || entry.last_write_time() > std::filesystem::last_write_time(cookie)))
            cookie = entry.path().string();
    const double until = now() + 60;
    while (!std::filesystem::exists(runtime() + "/wayland-0") && now() < until)
        sleepFor(0.1);
    waylandDisplay_ = "wayland-0";
    // Input has to work before closeOverview, which presses Escape through it.
    startInput();
    connectX(display, cookie);
    closeOverview();
}

// The display manager's connection closes while its bus still runs. The base destructors then find
// the compositor already ended.
GnomeShell::~GnomeShell()
{
    endInput();
    endCompositor();
    displayManager_.reset();
    if (systemBus_) {
        kill(systemBus_->pid(), SIGTERM);
        int status;
        systemBus_->waitExit(10, status);
    }
}

// On 1280x720 the move is (12800, 7200), which stops at the last pixel, (1279, 719). pointer_ is
// set to that point because movePointer works out its step from it.
void GnomeShell::placePointer(int x, int y)
{
    call("NotifyPointerMotionRelative", "dd", double(10 * width_), double(10 * height_));
    pointer_.x = width_ - 1;
    pointer_.y = height_ - 1;
    movePointer(x, y);
}

void GnomeShell::lock()
{
    try {
        callSessionBus("org.gnome.Shell.ScreenShield", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "Lock");
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(std::string(e.what()) + "; GNOME Shell said: " + compositor_->errors());
    }
}

// Opening is awaited first, since an Escape sent too early would close nothing.
void GnomeShell::closeOverview()
{
    // Gives 1 for open, 0 for closed and -1 for no answer. The first loop therefore also waits out
    // a shell not yet on the bus, and the second takes a failed question as not closed.
    const auto overview = [this] {
        int active = -1;
        sd_bus_error error = SD_BUS_ERROR_NULL;
        if (sd_bus_get_property_trivial(bus_, "org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell",
                                        "OverviewActive", &error, 'b', &active) < 0)
            active = -1;
        sd_bus_error_free(&error);
        return active;
    };
    double until = now() + 60;
    // If a minute passes without the Overview being seen open, Escape is sent all the same, and
    // the loop below decides the outcome.
    while (overview() != 1 && now() < until)
        sleepFor(0.1);
    tap(XK_Escape);
    until = now() + 30;
    while (overview() != 0)
        if (now() > until)
            throw std::runtime_error("GNOME Shell's Overview did not close");
        else
            sleepFor(0.1);
}
