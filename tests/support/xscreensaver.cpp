/*
 * Runs an xscreensaver daemon from a freshly written home directory and tracks the processes that
 * come out of it. The constructor polls with command() until the daemon answers; after that,
 * command() drives it, process() finds a display mode by its executable's path, and waitEnded()
 * collects its exit status. That last step relies on the subreaper setting, which the constructor
 * makes before it starts the daemon.
 */
#include "xscreensaver.hpp"

#include "xserver.hpp"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The unprivileged user XScreenSaver runs as: nobody.
constexpr uid_t kNobody = 65534;

} // namespace

XScreenSaver::XScreenSaver(const XServer& server, const std::string& programsLine) : server_(server)
{
    // Orphans pass to the nearest living ancestor marked as subreaper; without this they would go
    // to init, and waitpid in waitEnded() could not collect them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);

    char home[] = "/tmp/ombrix-xscreensaver-home-XXXXXX";
    if (!mkdtemp(home))
        throw std::runtime_error("mkdtemp failed");
    home_ = home;
    // One display mode, started on request only: no idle timeout that could
    // come first, no fading, no locking, no splash.
    std::ofstream(home_ + "/.xscreensaver") << "mode: one\n"
                                               "selected: 0\n"
                                               "timeout: 8:00:00\n"
                                               "lock: False\n"
                                               "fade: False\n"
                                               "unfade: False\n"
                                               "splash: False\n"
                                               "programs: "
                                            << programsLine << " \\n\n";
    // mkdtemp creates the directory for its owner alone, so nobody could not enter it without this
    // change of owner.
    if (chown(home_.c_str(), kNobody, kNobody) != 0 ||
        chown((home_ + "/.xscreensaver").c_str(), kNobody, kNobody) != 0)
        throw std::runtime_error("cannot give the home directory to nobody");

    daemon_ = std::make_unique<Program>(
        std::vector<std::string>{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "xscreensaver",
                                 "-no-splash", "-verbose"},
        server.display(), std::vector<std::pair<std::string, std::string>>{{"HOME", home_}});
    const double until = now() + 20;
    while (!command("-time")) {
        if (!daemon_->running() || now() > until) {
            daemon_.reset();
            std::filesystem::remove_all(home_);
            throw std::runtime_error("xscreensaver did not start: " + log());
        }
        sleepFor(0.1);
    }
}

XScreenSaver::~XScreenSaver()
{
    daemon_.reset();
    std::filesystem::remove_all(home_);
}

bool XScreenSaver::command(const std::string& option)
{
    Program run({"xscreensaver-command", option}, server_.display());
    int status = 0;
    // The exit code means something only after a normal exit, so a client ended by a signal counts
    // as failed.
    return run.waitExit(10, status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

pid_t XScreenSaver::process(const std::string& exe, double seconds)
{
    const double until = now() + seconds;
    for (;;) {
        const std::vector<pid_t> found = processes(exe);
        if (!found.empty())
            return found.front();
        if (now() > until)
            return -1;
        sleepFor(0.05);
    }
}

std::vector<pid_t> XScreenSaver::processes(const std::string& exe)
{
    std::vector<pid_t> found;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename();
        // Only all-digit names in /proc are processes. A link that cannot be read gives an empty
        // path, which does not match, so processes that vanish during the scan are passed over.
        if (name.find_first_not_of("0123456789") == std::string::npos &&
            std::filesystem::read_symlink(entry.path() / "exe", ignored) == exe)
            found.push_back(pid_t(std::stol(name)));
    }
    return found;
}

bool XScreenSaver::waitEnded(pid_t pid, double seconds, int& status)
{
    const double until = now() + seconds;
    // waitpid gives 0 while the child runs and -1 while the process is not yet this one's child;
    // both mean try again until the deadline.
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (now() > until)
            return false;
        sleepFor(0.01);
    }
    return true;
}
