#include "sway.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <fstream>
#include <stdexcept>

#include <sys/wait.h>

namespace {

// While it lasts, Xwayland shows sway no pointer over X windows.
struct PointerHidden {
    Display* dpy;
    explicit PointerHidden(Display* d) : dpy(d)
    {
        XFixesHideCursor(dpy, DefaultRootWindow(dpy));
        XSync(dpy, False);
    }
    ~PointerHidden()
    {
        XFixesShowCursor(dpy, DefaultRootWindow(dpy));
        XSync(dpy, False);
    }
};

} // namespace

Sway::Sway(int width, int height, const std::string& configLine, OutputSize second) : Desktop("sway", width, height)
{
    // Once up, sway writes where its clients find it, and starts wayvnc.
    const std::string config = home() + "/config";
    std::ofstream(config) << "xwayland force\n"
                          << "output HEADLESS-1 mode " << width << "x" << height << "\n"
                          << "exec wayvnc --unix-socket " << runtime() << "/vnc\n"
                          << "exec " << sessionScript({"DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK"}) << "\n"
                          << configLine << "\n";
    compositor_ = std::make_unique<Program>(asDesktopUser({"sway", "--config", config}), "",
                                            environment({{"WLR_BACKENDS", "headless"},
                                                         {"WLR_LIBINPUT_NO_DEVICES", "1"},
                                                         {"WLR_RENDERER", "pixman"}}));
    try {
        const std::vector<std::string> session = awaitSession(3);
        wayland_ = waylandDisplay_ = session[1];
        swaysock_ = session[2];
        sessionVariables_.push_back({"SWAYSOCK", swaysock_});
        const double until = now() + 30;
        while (!input_ && now() < until) {
            try {
                input_ = std::make_unique<RfbClient>(runtime() + "/vnc");
            } catch (const std::runtime_error&) {
                sleepFor(0.05);
            }
        }
        if (!input_)
            throw std::runtime_error("wayvnc did not come up: " + compositor_->errors());
        if (second.width > 0) {
            command("create_output");
            command("output HEADLESS-2 mode " + std::to_string(second.width) + "x" + std::to_string(second.height) +
                    " position " + std::to_string(width) + " 0");
            command("output HEADLESS-1 position 0 0");
            outputs_.push_back({width, 0, second.width, second.height});
        }
        connectX(session[0]);
        // Whether sway draws the pointer into grim's shots: Debian 12's and
        // 13's (1.7, 1.10) do, unasked; forky's (1.12) does not.
        placePointer(width / 4, height / 4);
        const std::vector<std::uint8_t> one = grimShot();
        placePointer(width * 3 / 4, height * 3 / 4);
        pointerInShots_ = grimShot() != one;
    } catch (...) {
        input_.reset();
        endCompositor();
        throw;
    }
}

Sway::~Sway()
{
    input_.reset();
    // Ended gently, sway ends Xwayland and wayvnc with it.
    endCompositor();
}

void Sway::run(const std::vector<std::string>& command) const
{
    Program program(asDesktopUser(command), "", environment({{"WAYLAND_DISPLAY", wayland_}}));
    int status = 0;
    if (!program.waitExit(30, status) || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(command.front() + " failed: " + program.errors());
}

void Sway::placePointer(int x, int y)
{
    command("seat seat0 cursor set " + std::to_string(x) + " " + std::to_string(y));
}

std::vector<std::uint8_t> Sway::capture() const
{
    if (!pointerInShots_)
        return grimShot();
    std::vector<std::uint8_t> picture;
    {
        const PointerHidden hidden(dpy_);
        picture = grimShot();
    }
    // Showing the pointer again has Xwayland unlock sway's pointer. A move
    // that sway handles before the unlock moves only the locked pointer,
    // which Xwayland no longer follows, and is lost: a jiggle that reached
    // sway 0.4 ms after Xwayland sent the unlock was. Xwayland sends it as it
    // shows the pointer, within the round trip above, so it waits on sway's
    // socket when sway reads the command below; sway reads all that waits
    // on its sockets in one pass, so input sent after the command's answer
    // is read after the unlock.
    command("nop");
    return picture;
}

std::vector<std::uint8_t> Sway::captureOutput(std::size_t index) const
{
    return grimShot("HEADLESS-" + std::to_string(index + 1), outputs_.at(index));
}

std::vector<std::uint8_t> Sway::grimShot(const std::string& name, const screen::Area& area) const
{
    const std::string file = home() + "/shot.ppm";
    run({"grim", "-o", name.empty() ? "HEADLESS-1" : name, "-t", "ppm", file});
    // A binary PPM: "P6", width, height, 255, one white space, the pixels.
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    std::vector<std::uint8_t> rgb(std::size_t(w) * std::size_t(h) * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
    if (magic != "P6" || max != 255 || w != (name.empty() ? width_ : area.width) ||
        h != (name.empty() ? height_ : area.height) || !in)
        throw std::runtime_error("grim wrote no picture of the output");
    return rgb;
}

void Sway::command(const std::string& text) const
{
    // swaymsg says why a command failed on its standard output.
    run({"sh", "-c", "exec swaymsg \"$@\" >&2", "swaymsg", "--socket", swaysock_, text});
}
