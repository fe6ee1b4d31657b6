// A real Wayland desktop for end-to-end tests: sway, headless and drawing in
// software, with Xwayland for X programs, real input through wayvnc and an RFB
// client, and screenshots through grim. Sway refuses to run as root, so when
// the tests run as root it runs as the unprivileged user `nobody`, in a home
// and runtime directory of its own, and lets root's X programs (the program
// under test, and the test itself) onto its Xwayland.
#pragma once

#include "program.hpp"
#include "rfb.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

class Sway {
public:
    // One output of `width` x `height`, and `configLine` (if any) at the end
    // of sway's config. Throws, saying why, if the desktop does not come up.
    Sway(int width, int height, const std::string& configLine = "");
    ~Sway();
    Sway(const Sway&) = delete;
    Sway& operator=(const Sway&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

    // Xwayland's display, and a connection of the test's own to it.
    const std::string& display() const { return display_; }
    Display* connection() const { return dpy_; }

    // True while the compositor runs.
    bool running() { return sway_->running(); }

    // Real input, as a user's devices give it to the compositor.
    RfbClient& input() { return *input_; }

    // The compositor's picture of its output, rows from the top, RGB.
    std::vector<std::uint8_t> capture() const;

    // Has sway carry out a command, as `swaymsg` does.
    void command(const std::string& text) const;

private:
    // Waits for the desktop, wayvnc and Xwayland, and connects to them.
    void connect(const std::string& home, const std::string& runtime);
    void stop();

    // Runs a program of the desktop's user in the desktop's environment and
    // waits for it to end with status 0; throws, with what it wrote on its
    // standard error, if it does not.
    void run(const std::vector<std::string>& command) const;

    int width_;
    int height_;
    std::string dir_;
    std::string display_;
    std::string wayland_;
    std::string swaysock_;
    std::unique_ptr<Program> sway_;
    std::unique_ptr<RfbClient> input_;
    Display* dpy_ = nullptr;
};
