#include "windowmanager.hpp"

#include "program.hpp"
#include "xserver.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>
#include <vector>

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

    fluxbox_ = std::make_unique<Program>(std::vector<std::string>{"fluxbox"}, server.display(),
                                         std::vector<std::pair<std::string, std::string>>{{"HOME", home_}});
    const double until = now() + 20;
    while (!announced(server.connection())) {
        if (!fluxbox_->running() || now() > until) {
            fluxbox_.reset();
            std::filesystem::remove_all(home_);
            throw std::runtime_error("fluxbox did not start");
        }
        sleepFor(0.05);
    }
}

WindowManager::~WindowManager()
{
    // Ended first (Program ends it with SIGKILL: asked to end, fluxbox may
    // wait on a client that no longer answers), then its home goes.
    fluxbox_.reset();
    std::filesystem::remove_all(home_);
}
