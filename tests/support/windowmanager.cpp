#include "windowmanager.hpp"

#include "program.hpp"
#include "xserver.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A manager that follows the desktop conventions names its check window on
// the root window once it manages the screen.
bool announced(Display* dpy)
{
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format,
                                          &count, &after, &data) == Success &&
                       data && count == 1;
    if (data)
        XFree(data);
    return found;
}

} // namespace

WindowManager::WindowManager(const XServer& server)
{
    char home[] = "/tmp/ombrix-wm-home-XXXXXX";
    if (!mkdtemp(home))
        throw std::runtime_error("mkdtemp failed");
    home_ = home;
    // Without a wallpaper to set, fluxbox starts no helper that could fail
    // and put a message window on the screen.
    std::filesystem::create_directory(home_ + "/.fluxbox");
    std::ofstream(home_ + "/.fluxbox/overlay") << "background: none\n";

    pid_ = fork();
    if (pid_ == 0) {
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        setenv("HOME", home_.c_str(), 1);
        setenv("DISPLAY", server.display().c_str(), 1);
        execlp("fluxbox", "fluxbox", static_cast<char*>(nullptr));
        _exit(127);
    }

    const double until = now() + 20;
    while (!announced(server.connection())) {
        const bool exited = waitpid(pid_, nullptr, WNOHANG) == pid_;
        if (exited || now() > until) {
            if (!exited) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
            std::filesystem::remove_all(home_);
            throw std::runtime_error("fluxbox did not start");
        }
        sleepFor(0.05);
    }
}

WindowManager::~WindowManager()
{
    // Asked to end, fluxbox may wait on a client that no longer answers.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    std::filesystem::remove_all(home_);
}
