/*
 * Builds a private desktop session in a temporary directory, in an order where each step needs the
 * one before: the directory, the D-Bus daemon, the settings, then the screensaver daemon that
 * reads them. Short-lived tools do the settings and commands through runs, with the session's bus
 * address in their environment. Afterwards the daemon is watched from outside, through /proc and
 * its captured log, by polling. stop takes everything down, both for the destructor and when the
 * constructor fails halfway.
 */
#include "saver_daemon.hpp"

#include "xserver.hpp"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

// Only a normal exit with 0 within 20 s counts. A tool that hangs gives false and is killed as
// `run` goes out of scope.
bool runs(const std::vector<std::string>& command, const std::string& display, const Env& env)
{
    Program run(command, display, env);
    int status = 0;
    return run.waitExit(20, status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The first line from `from` on that holds `text`, or npos.
std::size_t lineWith(const std::string& log, const std::string& text, std::size_t from)
{
    // On the first line rfind finds no newline and returns npos, and npos + 1 wraps to 0, the
    // start of the text. In "a\nbc" a search for "c" hits 3, finds the newline at 1 and returns 2.
    const std::size_t at = log.find(text, from);
    return at == std::string::npos ? at : log.rfind('\n', at) + 1;
}

} // namespace

SaverDaemon::SaverDaemon(const XServer& server, Kind kind, const std::string& usr, const std::string& theme)
    : server_(server), kind_(kind)
{
    char dir[] = "/tmp/ombrix-saver-daemon-XXXXXX";
    if (!mkdtemp(dir))
        throw std::runtime_error("mkdtemp failed");
    // Set only once the directory exists, as stop deletes whatever dir_ names.
    dir_ = dir;
    std::filesystem::create_directories(dir_ + "/home/.config");
    bus_ = "unix:path=" + dir_ + "/bus";
    dbus_ = std::make_unique<Program>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + bus_}, "");
    // This one deadline also bounds the wait for the screensaver daemon further down, so time
    // spent on the bus and the settings counts against it.
    const double until = now() + 20;
    // The socket's file shows that the bus is listening. If dbus-daemon ends early, the loop ends
    // with it and doesn't sit out the 20 s.
    while (!std::filesystem::exists(dir_ + "/bus") && dbus_->running() && now() < until)
        sleepFor(0.02);

    // A session as the desktop's own would give it: its settings are kept
    // in the home directory (GSettings in a key file, xfconf in its XML).
    const Env env{{"HOME", dir_ + "/home"},
                  {"XDG_CONFIG_HOME", dir_ + "/home/.config"},
                  {"XDG_DATA_DIRS", usr + "/share:/usr/share"},
                  {"XDG_CURRENT_DESKTOP", kind == Mate ? "MATE" : "XFCE"},
                  {"DBUS_SESSION_BUS_ADDRESS", bus_},
                  {"GSETTINGS_BACKEND", "keyfile"}};
    // One theme, no lock, nothing started by idleness.
    std::vector<std::vector<std::string>> settings;
    if (kind == Mate) {
        // The themes value is an array of strings in GVariant text, so the theme's name must not
        // contain a single quote.
        settings = {{"gsettings", "set", "org.mate.screensaver", "mode", "single"},
                    {"gsettings", "set", "org.mate.screensaver", "themes", "['" + theme + "']"},
                    {"gsettings", "set", "org.mate.screensaver", "lock-enabled", "false"},
                    {"gsettings", "set", "org.mate.screensaver", "idle-activation-enabled", "false"}};
    } else {
        // The home directory is new and holds no properties yet, hence --create, which also needs
        // each one's type.
        const std::vector<std::string> xfconf{"xfconf-query", "--channel", "xfce4-screensaver", "--create"};
        auto set = [&](const std::string& property, const std::string& type, const std::string& value,
                       bool array = false) {
            std::vector<std::string> c = xfconf;
            c.insert(c.end(), {"--property", property, "--type", type, "--set", value});
            // Without this a single value would be stored as a plain string, not as a list of one.
            if (array)
                c.push_back("--force-array");
            settings.push_back(c);
        };
        set("/saver/mode", "int", "2");
        set("/saver/themes/list", "string", theme, true);
        set("/lock/enabled", "bool", "false");
        set("/saver/idle-activation/enabled", "bool", "false");
    }
    for (const auto& setting : settings)
        if (!runs(setting, server.display(), env)) {
            // A destructor doesn't run for an object whose constructor throws, so the directory
            // and the bus have to be cleared away here.
            stop();
            throw std::runtime_error("cannot set the daemon's settings with " + setting.front());
        }

    // Nothing mounted here may reach the machine's own mounts: they are made
    // private, or (in a chroot, whose / is no mount) must be already.
    // xfce4-screensaver stays in the foreground by itself.
    const std::string daemon = kind == Mate ? "mate-screensaver" : "xfce4-screensaver";
    // In the script $0 is "sh" and $1 is `usr`; after the shift "$@" is the daemon and its
    // options. unshare and sh each replace themselves by exec, so the daemon keeps the pid that
    // daemon_ holds. child compares parents with that pid, and stop sends its signal to it.
    std::vector<std::string> run{"unshare", "--mount", "--propagation", "unchanged", "sh", "-c",
                                 "{ mount --make-rprivate / 2>/dev/null || ! grep -q shared: /proc/self/mountinfo; } && "
                                 "mount --bind \"$1/libexec/xscreensaver\" /usr/libexec/xscreensaver && shift && "
                                 "exec \"$@\"",
                                 "sh", usr, daemon, "--debug"};
    // In the background the daemon would have another pid than daemon_, and would look as if it
    // had ended.
    if (kind == Mate)
        run.push_back("--no-daemon");
    daemon_ = std::make_unique<Program>(run, server.display(), env);
    // A running process may not be on the bus yet; a query that succeeds shows that it takes
    // commands.
    while (!command("--query")) {
        if (!daemon_->running() || now() > until) {
            // Taken before stop, which destroys daemon_ and with it the files the log is read
            // from.
            const std::string why = log();
            stop();
            throw std::runtime_error(daemon + " did not start: " + why);
        }
        sleepFor(0.1);
    }
}

SaverDaemon::~SaverDaemon()
{
    stop();
}

void SaverDaemon::stop()
{
    int status = 0;
    // The daemon goes first, while its bus is still there. Each has 5 s to end after SIGTERM;
    // reset then destroys the Program, which kills what is left. Pointers and dir_ are empty
    // afterwards, so a second call does nothing.
    for (auto* p : {&daemon_, &dbus_})
        if (*p) {
            kill((*p)->pid(), SIGTERM);
            (*p)->waitExit(5, status);
            p->reset();
        }
    if (!dir_.empty())
        std::filesystem::remove_all(dir_);
    dir_.clear();
}

bool SaverDaemon::command(const std::string& option)
{
    const Env env{{"HOME", dir_ + "/home"}, {"DBUS_SESSION_BUS_ADDRESS", bus_}};
    return runs({kind_ == Mate ? "mate-screensaver-command" : "xfce4-screensaver-command", option},
                server_.display(), env);
}

pid_t SaverDaemon::child(const std::string& argv0, double seconds) const
{
    // Compared with the whole line, so parent 12 doesn't match 123.
    const std::string parent = "PPid:\t" + std::to_string(daemon_->pid());
    const double until = now() + seconds;
    for (;;) {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            // Read line by line: a process may end while it is read.
            std::ifstream status(entry.path() / "status"), cmdline(entry.path() / "cmdline");
            std::string line, first;
            // Stops at the parent's line. If the process has gone, `line` ends up empty and
            // matches nothing.
            while (std::getline(status, line) && line.rfind("PPid:", 0) != 0) {
            }
            // The arguments in cmdline are separated by zero bytes, so this reads argv[0] alone.
            // It must equal `argv0` exactly, with any path it was started with.
            std::getline(cmdline, first, '\0');
            if (line == parent && first == argv0)
                return pid_t(std::stol(name));
        }
        if (now() > until)
            return -1;
        sleepFor(0.05);
    }
}

std::string SaverDaemon::log() const
{
    // All of standard output comes before all of standard error, so the order of lines tells the
    // order of events only within one of them.
    return daemon_->output() + daemon_->errors();
}

bool SaverDaemon::endedWithStatusZero(pid_t pid, double seconds, std::string& why) const
{
    // The daemon waits for the process it ended and logs "Waiting on process
    // PID", then "Wait on child process failed" if it exited with a status
    // other than 0, then "Job died" (MATE) or "Job finished" (Xfce).
    const std::string done = kind_ == Mate ? "Job died" : "Job finished";
    const double until = now() + seconds;
    for (;;) {
        // One copy serves all the searches of a pass: positions would shift if the log grew
        // between them.
        const std::string text = log();
        // The newline after the number keeps pid 12 from matching 123.
        const std::size_t waiting = lineWith(text, "Waiting on process " + std::to_string(pid) + "\n", 0);
        // Searched only after the waiting line, so the end of an earlier process isn't taken for
        // this one's.
        const std::size_t died = waiting == std::string::npos ? waiting : lineWith(text, done, waiting);
        if (died != std::string::npos) {
            // Only the text between the two lines counts: the cut at `died` leaves out failures of
            // later processes, the start at `waiting` those of earlier ones.
            const bool failed = lineWith(text.substr(0, died), "Wait on child process failed", waiting) !=
                                std::string::npos;
            why = failed ? "ended with a status other than 0" : "";
            return !failed;
        }
        if (now() > until) {
            // Also the answer when the log never mentions this pid.
            why = "still running";
            return false;
        }
        sleepFor(0.05);
    }
}
