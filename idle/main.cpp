// ombrix-idle SECONDS: starts the Ombrix Set installed beside it when the
// desktop has been idle for SECONDS, once per idle period, and never a second
// while that one runs; Ombrix Set ends, as always, on the user's input. It
// runs in the foreground in the user's session, on the first route the
// desktop offers (routes.hpp), until SIGTERM or SIGINT.
//
// ombrix-idle --autostart SECONDS / --no-autostart writes or removes the
// desktop's autostart entry for it (autostart.hpp).

#include "arguments.hpp"
#include "autostart.hpp"
#include "idle_periods.hpp"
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
#include <spawn.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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

// Starts Ombrix Set in a session of its own, so that a Ctrl+C meant for this
// program does not reach it, with no signal blocked; its process id, or -1.
pid_t startOmbrix(const std::string& ombrix)
{
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
    char* argv[] = {const_cast<char*>(ombrix.c_str()), nullptr};
    pid_t pid = -1;
    const int error = posix_spawn(&pid, ombrix.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (error) {
        std::cerr << "ombrix-idle: cannot start " << ombrix << ": " << std::strerror(error) << "\n";
        return -1;
    }
    return pid;
}

// Says how Ombrix Set ended, if not as it should, with status 0.
void reportEnd(const std::string& ombrix, int status)
{
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        std::cerr << "ombrix-idle: " << ombrix << " ended with status " << WEXITSTATUS(status) << "\n";
    else if (WIFSIGNALED(status))
        std::cerr << "ombrix-idle: " << ombrix << " ended by signal " << WTERMSIG(status) << " ("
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

    const std::string ombrix =
        (std::filesystem::canonical("/proc/self/exe").parent_path() / "ombrix").string();
    idle::OncePerIdlePeriod periods;
    pid_t running = -1;
    try {
        watch.watch(*route, request->seconds);
        std::cout << "ombrix-idle: starts " << ombrix << " after " << request->seconds << " s idle, as "
                  << idle::routeName(*route) << " tells" << std::endl;
        for (;;) {
            if (watch.idleBegan()) {
                if (periods.idleBegan(watch.inhibited())) {
                    std::cout << "ombrix-idle: idle for " << request->seconds << " s: starting Ombrix Set"
                              << std::endl;
                    running = startOmbrix(ombrix);
                    if (running < 0)
                        periods.ended();
                } else {
                    std::cout << "ombrix-idle: idle for " << request->seconds << " s "
                              << (periods.running() ? "while Ombrix Set runs" : "while the desktop inhibits idleness")
                              << ": none started" << std::endl;
                }
            }

            pollfd waits[] = {{signalFd, POLLIN, 0}, {watch.fd(), POLLIN, 0}};
            if (poll(waits, 2, watch.waitMs()) < 0 && errno != EINTR)
                throw std::runtime_error(std::string("poll failed: ") + std::strerror(errno));
            signalfd_siginfo signal{};
            if ((waits[0].revents & POLLIN) && read(signalFd, &signal, sizeof signal) == sizeof signal) {
                if (signal.ssi_signo != SIGCHLD)
                    return 0;
                int status = 0;
                if (running > 0 && waitpid(running, &status, WNOHANG) == running) {
                    reportEnd(ombrix, status);
                    running = -1;
                    periods.ended();
                }
            }
        }
    } catch (const std::runtime_error& e) {
        std::cerr << "ombrix-idle: " << e.what() << "\n";
        return 1;
    }
}
