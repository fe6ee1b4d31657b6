// ombrix-idle SECONDS: the desktop's screensaver. When the desktop has been
// idle for SECONDS, it shows the picture on every monitor (display.hpp),
// until the desktop says the user is back, whatever the input, or locks
// (lock.hpp); the next idle period shows it again (idle_periods.hpp). It runs
// in the foreground in the user's session, on the first route the desktop
// offers (routes.hpp), until SIGTERM or SIGINT, and its display goes with
// it.
//
// ombrix-idle --autostart SECONDS / --no-autostart writes or removes the
// desktop's autostart entry for it (autostart.hpp).

#include "arguments.hpp"
#include "autostart.hpp"
#include "display.hpp"
#include "idle_periods.hpp"
#include "lock.hpp"
#include "mutter.hpp"
#include "routes.hpp"
#include "screensaver.hpp"
#include "wayland.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Writes or removes the autostart entry; the exit status.
int autostart(const idle::Request& request)
{
    const std::optional<std::string> path = idle::autostartPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    if (!path) {
        std::cerr << "ombrix-idle: neither XDG_CONFIG_HOME nor HOME names a directory\n";
        return 1;
    }
    std::error_code error;
    if (request.what == idle::Request::NoAutostart) {
        if (std::filesystem::remove(*path, error))
            std::cout << "ombrix-idle: removed " << *path << ": it no longer starts at login\n";
        else if (!error)
            std::cout << "ombrix-idle: there is no " << *path << ": nothing to remove\n";
        else
            std::cerr << "ombrix-idle: cannot remove " << *path << ": " << error.message() << "\n";
        return error ? 1 : 0;
    }
    const std::string program = std::filesystem::canonical("/proc/self/exe").string();
    std::filesystem::create_directories(std::filesystem::path(*path).parent_path(), error);
    std::ofstream(*path) << idle::autostartEntry(program, request.seconds);
    if (error || !std::ifstream(*path)) {
        std::cerr << "ombrix-idle: cannot write " << *path << "\n";
        return 1;
    }
    std::cout << "ombrix-idle: wrote " << *path << ": from the next login on, the desktop runs `" << program << " "
              << request.seconds << "`, which starts Ombrix Set after " << request.seconds
              << " s idle (to start it now, run that yourself)\n";
    return 0;
}

// The display mode: beside this program in the build tree, and where it is
// installed for XScreenSaver, relative to this program's installed place.
std::string saverProgram()
{
    const std::filesystem::path here = std::filesystem::canonical("/proc/self/exe").parent_path();
    if (std::filesystem::exists(here / "ombrix-saver"))
        return (here / "ombrix-saver").string();
    return (here / OMBRIX_SAVER_FROM_BINDIR / "ombrix-saver").lexically_normal().string();
}

// Says how a display mode ended, if not as it should, with status 0.
void reportEnd(const std::string& saver, int status)
{
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        std::cerr << "ombrix-idle: " << saver << " ended with status " << WEXITSTATUS(status) << "\n";
    else if (WIFSIGNALED(status) && WTERMSIG(status) != SIGTERM)
        std::cerr << "ombrix-idle: " << saver << " ended by signal " << WTERMSIG(status) << " ("
                  << strsignal(WTERMSIG(status)) << ")\n";
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<idle::Request> request = idle::parseArguments({argv + 1, argv + argc});
    if (!request) {
        std::cerr << idle::usage;
        return 2;
    }
    if (request->what == idle::Request::Help) {
        std::cout << idle::usage;
        return 0;
    }
    if (request->what != idle::Request::Watch)
        return autostart(*request);

    // The signals it waits for come through a descriptor, with the desktop's.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGCHLD);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);

    idle::WaylandIdle wayland;
    idle::MutterIdle mutter;
    idle::ScreenSaverIdle screenSaver;
    const std::vector<idle::IdleWatch*> watches{&wayland, &mutter, &screenSaver};
    const std::optional<idle::Route> route = idle::chooseRoute(
        {wayland.offers(idle::Route::ExtIdleNotifier), wayland.offers(idle::Route::KdeIdle),
         mutter.offers(idle::Route::MutterIdleMonitor), screenSaver.offers(idle::Route::ScreenSaver),
         screenSaver.xwayland()});
    if (!route) {
        std::cerr << "ombrix-idle: this desktop does not say when it is idle. Looked for:\n";
        for (const idle::IdleWatch* watch : watches)
            std::cerr << "  " << watch->finding() << "\n";
        return 1;
    }
    idle::IdleWatch& watch = **std::find_if(watches.begin(), watches.end(),
                                            [&](const idle::IdleWatch* w) { return w->offers(*route); });

    const std::string saver = saverProgram();
    idle::IdleDisplay display(saver);
    if (!display.connected()) {
        const char* name = std::getenv("DISPLAY");
        std::cerr << "ombrix-idle: cannot open the X display " << (name ? name : "(DISPLAY is not set)")
                  << ", where it shows the picture\n";
        return 1;
    }
    idle::LockWatch lock;
    idle::DisplayRule rule;
    const auto act = [&](idle::DisplayRule::Action action, const char* why) {
        if (action == idle::DisplayRule::Show) {
            std::cout << "ombrix-idle: idle for " << request->seconds << " s: showing Ombrix Set" << std::endl;
            display.show();
        } else if (action == idle::DisplayRule::Hide) {
            display.hide();
            std::cout << "ombrix-idle: " << why << ": Ombrix Set gone" << std::endl;
        }
    };
    try {
        watch.watch(*route, request->seconds);
        std::cout << "ombrix-idle: shows Ombrix Set after " << request->seconds << " s idle, as "
                  << idle::routeName(*route) << " tells" << std::endl;
        for (;;) {
            const idle::Heard word = watch.heard();
            if (word == idle::Heard::Idle && rule.shown())
                std::cout << "ombrix-idle: idle for " << request->seconds << " s while shown" << std::endl;
            act(rule.heard(word, word == idle::Heard::Idle && watch.inhibited()), "the user is back");
            if (const std::optional<bool> locked = lock.said())
                act(rule.lock(*locked), "the desktop locked");
            if (display.monitorsChanged()) {
                std::cout << "ombrix-idle: the monitors changed: showing Ombrix Set on each" << std::endl;
                display.hide();
                display.show();
            }

            pollfd waits[] = {{signalFd, POLLIN, 0},
                              {watch.fd(), POLLIN, 0},
                              {lock.sessionFd(), POLLIN, 0},
                              {lock.systemFd(), POLLIN, 0},
                              {display.fd(), POLLIN, 0}};
            // The nearer of the two; -1, no limit, is the greatest unsigned.
            const unsigned waitMs = std::min(unsigned(watch.waitMs()), unsigned(display.waitMs()));
            if (poll(waits, 5, int(waitMs)) < 0 && errno != EINTR)
                throw std::runtime_error(std::string("poll failed: ") + std::strerror(errno));
            display.killLate();
            signalfd_siginfo signal{};
            if ((waits[0].revents & POLLIN) && read(signalFd, &signal, sizeof signal) == sizeof signal) {
                if (signal.ssi_signo != SIGCHLD)
                    return 0;
                int status = 0;
                for (pid_t pid; (pid = waitpid(-1, &status, WNOHANG)) > 0;)
                    if (display.ended(pid))
                        reportEnd(saver, status);
            }
        }
    } catch (const std::runtime_error& e) {
        std::cerr << "ombrix-idle: " << e.what() << "\n";
        return 1;
    }
}
