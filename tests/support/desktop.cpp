/*
 * Gives every compositor's desktop its common ground: a temporary home and runtime directory,
 * D-Bus buses, a script that reports the compositor's environment, and the test's own X
 * connection. A compositor's class builds on this in order: startSessionBus, its own launch
 * wrapped in asDesktopUser and environment, awaitSession for the reported values, then connectX,
 * as Kwin's constructor does. Root is given up only in forked children or through setpriv, so the
 * test process keeps its own user throughout. endCompositor undoes it all in reverse, and the
 * directories go last.
 */
#include "desktop.hpp"

#include "kwin.hpp"
#include "mutter.hpp"
#include "sway.hpp"

#include <X11/Xlib.h>
#include <systemd/sd-bus.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <grp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// asDesktopUser spells the same number out for setpriv, so the two must change together.
const uid_t nobody = 65534;

bool asRoot()
{
    return geteuid() == 0;
}

// Groups and gid go first, while the process is still root: after setuid it may no longer change
// them. There is no way back, so this is called only in forked children.
bool becomeDesktopUser()
{
    return !asRoot() || (setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0);
}

// Xwayland lets only its own user's programs in: its user lets root's in too,
// as `xhost +si:localuser:root` would.
void letRootIn(const std::string& display, const std::string& xauthority)
{
    // A change of user holds for the whole process, so a child makes the connection as nobody and
    // reports back by its exit status.
    const pid_t pid = fork();
    if (pid == 0) {
        if (!becomeDesktopUser())
            _exit(1);
        // With an empty path the child keeps whatever XAUTHORITY it inherited.
        if (!xauthority.empty())
            setenv("XAUTHORITY", xauthority.c_str(), 1);
        Display* dpy = XOpenDisplay(display.c_str());
        if (!dpy)
            _exit(2);
        // The lengths leave out the terminating zero: 9 for "localuser", 4 for "root".
        char type[] = "localuser", user[] = "root";
        XServerInterpretedAddress address{int(sizeof type - 1), int(sizeof user - 1), type, user};
        XHostAddress host{FamilyServerInterpreted, int(sizeof address), reinterpret_cast<char*>(&address)};
        XAddHost(dpy, &host);
        // XAddHost only queues its request. Closing the display sends it, which _exit alone would
        // not do.
        XCloseDisplay(dpy);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("cannot let root onto Xwayland at " + display);
}

} // namespace

// outputs_ starts with the first output at (0, 0); a class with more of them appends the others,
// as Kwin does.
Desktop::Desktop(const std::string& name, int width, int height)
    : width_(width), height_(height), outputs_{{0, 0, width, height}}
{
    // Xwayland's socket goes where every X server's does; on a machine that
    // has run none yet, the directory is made as X servers make it.
    if (asRoot() && mkdir("/tmp/.X11-unix", 01777) == 0)
        chmod("/tmp/.X11-unix", 01777);

    // mkdtemp replaces the six X's in the string itself, so dir holds the real name afterwards.
    std::string dir = "/tmp/ombrix-" + name + "-XXXXXX";
    if (!mkdtemp(dir.data()))
        throw std::runtime_error("mkdtemp failed");
    dir_ = dir;
    // mkdtemp makes the directory 0700 for the test's user; nobody must be able to pass through it
    // to reach its home.
    chmod(dir_.c_str(), 0755);
    home_ = dir_ + "/home";
    runtime_ = dir_ + "/run";
    mkdir(home_.c_str(), 0755);
    mkdir(runtime_.c_str(), 0700);
    ownedByDesktopUser(home_);
    ownedByDesktopUser(runtime_);
}

// Derived destructors have usually called endCompositor already; a second call finds only null
// pointers and does nothing. The processes end before their directories are removed.
Desktop::~Desktop()
{
    endCompositor();
    std::filesystem::remove_all(dir_);
}

void Desktop::tap(std::uint32_t keysym)
{
    key(keysym, true);
    key(keysym, false);
}

void Desktop::click()
{
    button(true);
    button(false);
}

// setpriv goes in front and then executes the command in its own place, so the process id stays
// that of the program itself.
std::vector<std::string> Desktop::asDesktopUser(std::vector<std::string> command)
{
    if (asRoot())
        command.insert(command.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    return command;
}

// Changes this one path and nothing below it, so a caller that makes nested directories hands over
// each of them.
void Desktop::ownedByDesktopUser(const std::string& path)
{
    if (asRoot() && chown(path.c_str(), nobody, nobody) != 0)
        throw std::runtime_error("cannot hand " + path + " to nobody");
}

std::vector<std::pair<std::string, std::string>> Desktop::environment(
    std::vector<std::pair<std::string, std::string>> more) const
{
    more.insert(more.begin(), {{"HOME", home_}, {"XDG_RUNTIME_DIR", runtime_}});
    return more;
}

// display_, waylandDisplay_ and busAddress_ are filled in while the desktop comes up, so before
// that their entries are empty strings.
std::vector<std::pair<std::string, std::string>> Desktop::sessionEnvironment() const
{
    std::vector<std::pair<std::string, std::string>> variables{{"XDG_RUNTIME_DIR", runtime_},
                                                               {"WAYLAND_DISPLAY", waylandDisplay_},
                                                               {"DISPLAY", display_},
                                                               {"DBUS_SESSION_BUS_ADDRESS", busAddress_}};
    variables.insert(variables.end(), sessionVariables_.begin(), sessionVariables_.end());
    return variables;
}

std::string Desktop::startSessionBus()
{
    bus_ = startBus(runtime_ + "/bus");
    busAddress_ = "unix:path=" + runtime_ + "/bus";
    return busAddress_;
}

std::unique_ptr<Program> Desktop::startBus(const std::string& socket) const
{
    // A session bus lets only its own user's programs in: this one lets the
    // tests' in too, which run as root.
    const std::string config = home_ + "/bus.conf";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // dbus-daemon reads it. A second bus writes the same text again.
    std::ofstream(config) << "<busconfig>\n"
                          << "  <include>/usr/share/dbus-1/session.conf</include>\n"
                          << "  <policy context=\"default\"><allow user=\"root\"/></policy>\n"
                          << "</busconfig>\n";
    // With --nofork the daemon stays the process started here, the one that running() and the
    // later SIGTERM refer to.
    auto bus = std::make_unique<Program>(
        asDesktopUser({"dbus-daemon", "--config-file=" + config, "--nofork", "--address=unix:path=" + socket}), "",
        environment());
    // The wait ends when the socket appears, the daemon ends or 30 seconds pass; the check for the
    // socket afterwards tells success from the other two.
    const double until = now() + 30;
    while (!std::filesystem::exists(socket) && bus->running() && now() < until)
        sleepFor(0.05);
    if (!std::filesystem::exists(socket))
        throw std::runtime_error("a bus of the desktop's did not come up: " + bus->errors());
    return bus;
}

sd_bus* Desktop::connectBus(const std::string& address)
{
    sd_bus* bus = nullptr;
    // Marking the connection as a bus client makes sd_bus_start introduce itself to the daemon.
    // The first failure skips the rest, and the clean-up accepts a null bus too.
    if (sd_bus_new(&bus) < 0 || sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 ||
        sd_bus_start(bus) < 0) {
        sd_bus_flush_close_unref(bus);
        throw std::runtime_error("cannot connect to the bus at " + address);
    }
    return bus;
}

void Desktop::callSessionBus(const char* service, const char* path, const char* interface, const char* method) const
{
    sd_bus* bus = connectBus(busAddress_);
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int result = sd_bus_call_method(bus, service, path, interface, method, &error, nullptr, "");
    // The text is copied before sd_bus_error_free releases it. Without a message the errno stands
    // in: a result of -2 gives "error 2".
    const std::string why = error.message ? error.message : "error " + std::to_string(-result);
    sd_bus_error_free(&error);
    sd_bus_flush_close_unref(bus);
    if (result < 0)
        throw std::runtime_error(std::string(interface) + "." + method + " failed: " + why);
}

std::string Desktop::sessionScript(const std::vector<std::string>& variables, Lasting lasting) const
{
    const std::string script = home_ + "/session.sh";
    std::ofstream out(script);
    // printf repeats its format for each argument, so every variable gets a line, even an empty
    // one, and the count awaitSession expects holds. The mv within one directory is atomic, so
    // session never appears half written.
    out << "#!/bin/sh\nprintf '%s\\n'";
    for (const std::string& name : variables)
        out << " \"$" << name << "\"";
    out << " >" << home_ << "/found && mv " << home_ << "/found " << home_ << "/session\n";
    // kill -0 sends no signal and only asks whether the script's parent still exists, so the
    // script ends about a second after it.
    if (lasting == LastsWithCompositor)
        out << "while kill -0 $PPID; do sleep 1; done\n";
    // Closing writes out the text and leaves no writer on the file, which the kernel would
    // otherwise refuse to execute.
    out.close();
    chmod(script.c_str(), 0755);
    return script;
}

// The values come in the order the names were given to sessionScript. compositor_ must be set
// before this is called. A file that never appeared yields no values and ends in the same throw as
// a short one.
std::vector<std::string> Desktop::awaitSession(std::size_t variables) const
{
    const std::string file = home_ + "/session";
    const double until = now() + 60;
    while (!std::filesystem::exists(file) && compositor_->running() && now() < until)
        sleepFor(0.05);
    std::vector<std::string> values;
    std::ifstream session(file);
    for (std::string line; values.size() < variables && std::getline(session, line);)
        values.push_back(line);
    if (values.size() != variables)
        throw std::runtime_error("the compositor did not come up: " + compositor_->errors());
    return values;
}

// The kernel records a Unix socket's peer when it connects, so the server goes on seeing the child
// after the descriptor has moved to this process.
void Desktop::connectAsDesktopUser(const std::string& path, const std::function<void(int)>& meanwhile)
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        throw std::runtime_error("socketpair failed");
    const pid_t pid = fork();
    if (pid == 0) {
        // Were this copy left open, the child's read below would never see the end of the stream
        // when the test closes its own.
        close(pair[0]);
        // Having changed its user, the process is kept readable in /proc by
        // that user.
        if (!becomeDesktopUser() || prctl(PR_SET_DUMPABLE, 1) != 0)
            _exit(1);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            _exit(2);
        // On a stream socket a descriptor travels only along with ordinary data, so one byte goes
        // with it.
        char byte = 0;
        iovec data{&byte, 1};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof fd)] = {};
        msghdr message{};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&message);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof fd);
        std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
        if (sendmsg(pair[1], &message, 0) != 1)
            _exit(3);
        // Until the test closes its end.
        while (read(pair[1], &byte, 1) > 0) {
        }
        _exit(0);
    }
    // With only the child holding the other end, recvmsg returns at once if the child exits early,
    // and fd stays -1.
    close(pair[1]);
    char byte;
    iovec data{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    int fd = -1;
    if (recvmsg(pair[0], &message, 0) == 1 && CMSG_FIRSTHDR(&message))
        std::memcpy(&fd, CMSG_DATA(CMSG_FIRSTHDR(&message)), sizeof fd);
    try {
        if (fd < 0)
            throw std::runtime_error("cannot connect to " + path + " as the desktop's user");
        // The descriptor is the callback's from here on: Kwin gives it to libwayland, and nothing
        // here closes it.
        meanwhile(fd);
    } catch (...) {
        close(pair[0]);
        waitpid(pid, nullptr, 0);
        throw;
    }
    // Closing comes before waiting, here and in the handler: the child leaves its read only once
    // this end is gone.
    close(pair[0]);
    waitpid(pid, nullptr, 0);
}

// letRootIn has to finish first, or Xwayland would turn away the root process that XOpenDisplay
// connects.
void Desktop::connectX(const std::string& display, const std::string& xauthority)
{
    display_ = display;
    if (asRoot())
        letRootIn(display_, xauthority);
    dpy_ = XOpenDisplay(display_.c_str());
    if (!dpy_)
        throw std::runtime_error("cannot connect to Xwayland at " + display_);
}

// The X connection closes first, since Xlib by default exits the whole process when its server
// vanishes. The bus goes last, as the compositor is its client.
void Desktop::endCompositor()
{
    if (dpy_)
        XCloseDisplay(dpy_);
    dpy_ = nullptr;
    int status;
    if (compositor_) {
        kill(compositor_->pid(), SIGTERM);
        compositor_->waitExit(10, status);
        compositor_.reset();
    }
    if (bus_) {
        kill(bus_->pid(), SIGTERM);
        bus_->waitExit(10, status);
        bus_.reset();
    }
}

// For kwin, only whether the second width is above zero counts: 800x600 with a second of 400x300
// gives two outputs of 800x600.
std::unique_ptr<Desktop> startDesktop(const std::string& compositor, int width, int height, OutputSize second)
{
    if (compositor == "sway")
        return std::make_unique<Sway>(width, height, "", second);
    if (compositor == "mutter")
        return std::make_unique<Mutter>(width, height, second);
    if (compositor == "kwin")
        return std::make_unique<Kwin>(width, height, second.width > 0 ? 2 : 1);
    throw std::runtime_error("no such compositor in the tests: " + compositor);
}
