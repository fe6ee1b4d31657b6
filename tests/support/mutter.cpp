#include "mutter.hpp"

#include <X11/keysym.h>
#include <linux/input-event-codes.h>
#include <systemd/sd-bus.h>

#include <filesystem>
#include <stdexcept>

namespace {

const char* const service = "org.gnome.Mutter.RemoteDesktop";

std::string why(const sd_bus_error& error, int result)
{
    return error.message ? error.message : "error " + std::to_string(-result);
}

} // namespace

Mutter::Mutter(int width, int height, OutputSize second) : Desktop("mutter", width, height)
{
    try {
        const std::string address = startSessionBus();
        std::vector<std::string> command{"mutter", "--headless", "--wayland", "--virtual-monitor",
                                         std::to_string(width) + "x" + std::to_string(height)};
        if (second.width > 0) {
            command.insert(command.end(),
                           {"--virtual-monitor", std::to_string(second.width) + "x" + std::to_string(second.height)});
            outputs_.push_back({width, 0, second.width, second.height});
        }
        command.insert(command.end(),
                       {"--", sessionScript({"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY"}, LastsWithCompositor)});
        compositor_ = std::make_unique<Program>(asDesktopUser(command), "",
                                                environment({{"DBUS_SESSION_BUS_ADDRESS", address}}));
        const std::vector<std::string> session = awaitSession(3);
        waylandDisplay_ = session[2];
        startInput();
        connectX(session[0], session[1]);
    } catch (...) {
        endInput();
        endCompositor();
        throw;
    }
}

Mutter::~Mutter()
{
    cast_.reset();
    pipewire_.reset();
    endInput();
    endCompositor();
}

void Mutter::startInput()
{
    bus_ = connectBus(busAddress_);
    // mutter may run the session script before it owns its remote desktop's
    // name on the bus (seen on a busy machine): until it does, the bus
    // answers that no one provides the name.
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int result;
    const double until = now() + 60;
    while ((result = sd_bus_call_method(bus_, service, "/org/gnome/Mutter/RemoteDesktop", service, "CreateSession",
                                        &error, &reply, "")) < 0 &&
           sd_bus_error_has_names(&error, SD_BUS_ERROR_SERVICE_UNKNOWN, SD_BUS_ERROR_NAME_HAS_NO_OWNER) &&
           now() < until) {
        sd_bus_error_free(&error);
        sleepFor(0.1);
    }
    const char* path = nullptr;
    if (result < 0 || sd_bus_message_read(reply, "o", &path) < 0) {
        const std::string message = why(error, result);
        sd_bus_error_free(&error);
        throw std::runtime_error("no remote desktop session from mutter: " + message);
    }
    session_ = path;
    sd_bus_message_unref(reply);
    call("Start", "");

    // mutter 43 loses the first key of a session (a press and release of
    // Escape never reached the program): a Shift first, with no window to
    // take it.
    tap(XK_Shift_L);
}

// Closing the connection ends the remote desktop session.
void Mutter::endInput()
{
    if (bus_)
        sd_bus_flush_close_unref(bus_);
    bus_ = nullptr;
}

template <typename... Args>
void Mutter::call(const char* method, const char* signature, Args... args)
{
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int result = sd_bus_call_method(bus_, service, session_.c_str(), "org.gnome.Mutter.RemoteDesktop.Session",
                                          method, &error, nullptr, signature, args...);
    if (result < 0) {
        const std::string message = why(error, result);
        sd_bus_error_free(&error);
        throw std::runtime_error(std::string("mutter's ") + method + " failed: " + message);
    }
}

void Mutter::movePointer(int x, int y)
{
    const auto [dx, dy] = pointer_.to(x, y);
    call("NotifyPointerMotionRelative", "dd", double(dx), double(dy));
}

// Relative motion is all mutter takes without a screen cast. A move far
// up and left stops at the top-left corner of the output the pointer is on;
// moves left from there bring it onto the first output.
void Mutter::placePointer(int x, int y)
{
    const auto [dx, dy] = pointer_.toCorner(width_, height_);
    call("NotifyPointerMotionRelative", "dd", double(dx), double(dy));
    for (std::size_t i = 1; i < outputs_.size(); ++i) {
        call("NotifyPointerMotionRelative", "dd", double(-outputs_[i].width), 0.0);
        call("NotifyPointerMotionRelative", "dd", double(dx), double(dy));
    }
    movePointer(x, y);
}

void Mutter::button(bool press)
{
    call("NotifyPointerButton", "ib", BTN_LEFT, int(press));
}

void Mutter::key(std::uint32_t keysym, bool press)
{
    call("NotifyKeyboardKeysym", "ub", keysym, int(press));
}

std::vector<std::uint8_t> Mutter::captureOutput(std::size_t index) const
{
    if (!cast_) {
        const std::string socket = runtime() + "/pipewire-0";
        pipewire_ = std::make_unique<Program>(asDesktopUser(std::vector<std::string>{"pipewire"}), "", environment());
        const double until = now() + 30;
        while (!std::filesystem::exists(socket) && pipewire_->running() && now() < until)
            sleepFor(0.05);
        if (!std::filesystem::exists(socket))
            throw std::runtime_error("PipeWire did not come up: " + pipewire_->errors());
        // mutter names its virtual monitors in the order they were asked for.
        std::vector<std::string> connectors;
        for (std::size_t i = 0; i < outputs_.size(); ++i)
            connectors.push_back("Meta-" + std::to_string(i));
        cast_ = std::make_unique<ScreenCast>(connectBus(busAddress_), socket, connectors);
    }
    const screen::Area area = outputs_.at(index);
    return cast_->frame(index, area.width, area.height);
}

void Mutter::closeFocused()
{
    key(XK_Alt_L, true);
    tap(XK_F4);
    key(XK_Alt_L, false);
}
