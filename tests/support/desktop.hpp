// A real Wayland desktop for end-to-end tests: a compositor, headless and
// drawing in software, with Xwayland for X programs and real input through
// the compositor. What the tests use of it is the same on every compositor;
// sway, mutter and kwin each bring it up, take input and end in their own
// way (sway.hpp, mutter.hpp, kwin.hpp).
//
// Compositors refuse to run as root or want a user session, so when the tests
// run as root the compositor runs as the unprivileged user `nobody`, in a
// home and runtime directory of its own, and lets root's X programs (the
// program under test, and the test itself) onto its Xwayland.
#pragma once

#include "program.hpp"
#include "screen.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

typedef struct _XDisplay Display;
typedef struct sd_bus sd_bus;

class Desktop {
public:
    virtual ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // The first output's size.
    int width() const { return width_; }
    int height() const { return height_; }
    // Each output's place on the desktop, the first output first.
    const std::vector<screen::Area>& outputs() const { return outputs_; }

    // Xwayland's display, and a connection of the test's own to it.
    const std::string& display() const { return display_; }
    Display* connection() const { return dpy_; }

    // The environment of the programs of the desktop's session: its Wayland
    // display, Xwayland, its session bus (where it has one), its runtime
    // directory, and what the compositor adds (sway: its IPC socket).
    std::vector<std::pair<std::string, std::string>> sessionEnvironment() const;

    // True while the compositor runs.
    bool running() { return compositor_->running(); }

    // Real input, as a user's devices give it to the compositor: the pointer
    // to (x, y) on the output, with no button down, and keys by their X
    // keysyms (as in <X11/keysymdef.h>).
    virtual void movePointer(int x, int y) = 0;
    // The pointer put at (x, y) by whatever way, before the program starts.
    virtual void placePointer(int x, int y) { movePointer(x, y); }
    virtual void key(std::uint32_t keysym, bool press) = 0;
    void tap(std::uint32_t keysym);
    // The first (left) button pressed or released where the pointer is.
    virtual void button(bool press) = 0;
    void click();
    // Returns once the compositor has taken all input given so far.
    virtual void sync() = 0;

    // What the compositor's user does to close the window with the focus.
    virtual void closeFocused() = 0;

    // The compositor's picture of its output, rows from the top, RGB; empty
    // where the tests have no way to take it.
    virtual std::vector<std::uint8_t> capture() const { return {}; }
    // The same of output `index` (of outputs()).
    virtual std::vector<std::uint8_t> captureOutput(std::size_t) const { return {}; }

protected:
    // Makes the desktop user's home and runtime directories under a new
    // directory /tmp/ombrix-NAME-XXXXXX.
    Desktop(const std::string& name, int width, int height);

    // The command as the desktop's user runs it, and the environment it runs
    // it in, with `more` added.
    static std::vector<std::string> asDesktopUser(std::vector<std::string> command);
    static void ownedByDesktopUser(const std::string& path);
    std::vector<std::pair<std::string, std::string>> environment(
        std::vector<std::pair<std::string, std::string>> more = {}) const;

    // Starts a D-Bus session bus of the desktop's user, for a compositor that
    // wants one, and returns its address.
    std::string startSessionBus();
    // Starts a bus of that kind at `socket`, for a compositor that wants
    // another (GNOME Shell a system bus).
    std::unique_ptr<Program> startBus(const std::string& socket) const;
    // A connection to the bus at `address`, for the caller to close
    // (sd_bus_flush_close_unref); throws if there is none.
    static sd_bus* connectBus(const std::string& address);
    // Calls `method`, with no arguments, on the session bus; throws, saying
    // why, if it fails.
    void callSessionBus(const char* service, const char* path, const char* interface, const char* method) const;

    // A script of the desktop's user that a compositor runs once it is up:
    // it writes the named variables of the compositor's clients, one a line,
    // to the file `home()/session`. For a compositor that ends when the
    // command it runs ends, the script lasts as long as the compositor.
    enum Lasting { Ends, LastsWithCompositor };
    std::string sessionScript(const std::vector<std::string>& variables, Lasting lasting = Ends) const;
    // Waits for that file and returns the values. Throws, with the
    // compositor's complaints, if the compositor does not come up.
    std::vector<std::string> awaitSession(std::size_t variables) const;

    // Connects to the Unix socket at `path` from a child process of the
    // desktop's user, which hands the connection over and lasts while
    // `meanwhile` runs with it: the server finds that user's process, and its
    // executable, at the other end.
    static void connectAsDesktopUser(const std::string& path, const std::function<void(int)>& meanwhile);

    // Lets root's X programs onto Xwayland at `display` (whose clients
    // authenticate with the cookie in `xauthority`, if any), and connects.
    void connectX(const std::string& display, const std::string& xauthority = "");

    // Closes the test's connection and ends the compositor gently, waiting
    // for it (it ends Xwayland with it), then the session bus. The
    // directories go with the object.
    void endCompositor();

    const std::string& home() const { return home_; }
    const std::string& runtime() const { return runtime_; }

    // For a compositor whose input is taken as relative motion: the pointer is
    // placed by a move far beyond the top-left corner, which puts it there,
    // and a move from there; then each move goes from where the last one
    // ended.
    struct RelativePointer {
        int x = 0, y = 0;
        // The move from where the pointer is to (toX, toY).
        std::pair<int, int> to(int toX, int toY)
        {
            const std::pair<int, int> move{toX - x, toY - y};
            x = toX;
            y = toY;
            return move;
        }
        // The move that puts it in the corner of an output `width` x `height`.
        std::pair<int, int> toCorner(int width, int height)
        {
            x = y = 0;
            return {-10 * width, -10 * height};
        }
    };

    int width_;
    int height_;
    std::vector<screen::Area> outputs_;
    std::vector<std::pair<std::string, std::string>> sessionVariables_;
    std::string dir_;
    std::string home_;
    std::string runtime_;
    std::string display_;
    std::string waylandDisplay_;
    std::string busAddress_;
    std::unique_ptr<Program> bus_;
    std::unique_ptr<Program> compositor_;
    Display* dpy_ = nullptr;
};

// The compositors the tests know: "sway", "mutter" and "kwin".
// Brings one up with one output of `width` x `height`, and a second one right
// of it if `second` has a size (kwin's outputs all have the first's size);
// throws, saying why, if it does not come up.
struct OutputSize {
    int width = 0, height = 0;
};
std::unique_ptr<Desktop> startDesktop(const std::string& compositor, int width, int height, OutputSize second = {});
