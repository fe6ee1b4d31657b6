#include "kwin.hpp"

#include "fake-input-client-protocol.h"

#include <X11/keysym.h>
#include <linux/input-event-codes.h>
#include <systemd/sd-bus.h>
#include <wayland-client.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The fake input protocol takes keys by their evdev codes: those of the keys
// the tests press.
std::uint32_t evdevCode(std::uint32_t keysym)
{
    switch (keysym) {
    case XK_Escape:
        return KEY_ESC;
    case XK_Alt_L:
        return KEY_LEFTALT;
    case XK_F4:
        return KEY_F4;
    case XK_a:
        return KEY_A;
    }
    throw std::runtime_error("no evdev code known for keysym " + std::to_string(keysym));
}

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version)
{
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        *static_cast<org_kde_kwin_fake_input**>(data) = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
}

void globalRemoved(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener registryListener{global, globalRemoved};

} // namespace

Kwin::Kwin(int width, int height, int outputs, bool lockScreen) : Desktop("kwin", width, height)
{
    for (int i = 1; i < outputs; ++i)
        outputs_.push_back({i * width, 0, width, height});
    try {
        const std::string address = startSessionBus();
        // kwin_wayland carries a file capability (to raise its resource
        // limits); where a process may not gain it, as in a container whose
        // bounding set lacks it, the kernel refuses to run the file at all. A
        // copy without the capability runs anywhere and differs in nothing
        // the tests look at.
        const std::string kwin = home() + "/kwin_wayland";
        std::filesystem::copy_file("/usr/bin/kwin_wayland", kwin);
        // The tests' desktop entry asks for the fake input; kwin finds it
        // through its service cache, which indexes the entries a menu file
        // takes in.
        const std::string applications = home() + "/.local/share/applications", menus = home() + "/.config/menus";
        std::filesystem::create_directories(applications);
        std::filesystem::create_directories(menus);
        std::ofstream(applications + "/ombrix-tests.desktop")
            << "[Desktop Entry]\nType=Application\nName=Ombrix Set tests\nExec="
            << std::filesystem::canonical("/proc/self/exe").string()
            << "\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n";
        std::ofstream(menus + "/applications.menu")
            << "<Menu><Name>Applications</Name><DefaultAppDirs/><Include><All/></Include></Menu>\n";
        for (const std::string& dir : {home() + "/.local", home() + "/.local/share", applications,
                                       home() + "/.config", menus})
            ownedByDesktopUser(dir);
        std::vector<std::string> command{kwin, "--virtual", "--xwayland", "--output-count", std::to_string(outputs),
                                         "--width", std::to_string(width), "--height", std::to_string(height)};
        if (!lockScreen)
            command.push_back("--no-lockscreen");
        command.insert(command.end(), {"--", sessionScript({"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY"})});
        compositor_ = std::make_unique<Program>(
            asDesktopUser(command),
            "",
            environment({{"DBUS_SESSION_BUS_ADDRESS", address}, {"KWIN_SCREENSHOT_NO_PERMISSION_CHECKS", "1"}}));
        const std::vector<std::string> session = awaitSession(3);
        waylandDisplay_ = session[2];
        connectInput(session[2]);
        connectX(session[0], session[1]);
    } catch (...) {
        disconnectInput();
        endCompositor();
        throw;
    }
}

Kwin::~Kwin()
{
    disconnectInput();
    endCompositor();
}

void Kwin::connectInput(const std::string& wayland)
{
    const std::string path = wayland.rfind('/', 0) == 0 ? wayland : runtime() + "/" + wayland;
    // kwin offers its fake input to the programs whose desktop entry asks for
    // it, and knows a client's program by the executable of the process that
    // connected: this one's, for the desktop's user (see the constructor).
    connectAsDesktopUser(path, [&](int fd) {
        wayland_ = wl_display_connect_to_fd(fd);
        if (!wayland_)
            throw std::runtime_error("cannot connect to kwin at " + path);
        wl_registry* registry = wl_display_get_registry(wayland_);
        wl_registry_add_listener(registry, &registryListener, &input_);
        wl_display_roundtrip(wayland_);
        wl_registry_destroy(registry);
    });
    if (!input_)
        throw std::runtime_error("kwin offers no fake input of version 4");
    org_kde_kwin_fake_input_authenticate(input_, "Ombrix Set tests", "real input for end-to-end tests");
    sync();
}

void Kwin::lock()
{
    callSessionBus("org.freedesktop.ScreenSaver", "/ScreenSaver", "org.freedesktop.ScreenSaver", "Lock");
}

std::vector<std::uint8_t> Kwin::captureOutput(std::size_t index) const
{
    const screen::Area area = outputs_.at(index);
    sd_bus* bus = connectBus(busAddress_);
    // Only the answer that kwin draws otherwise means no picture: a failed
    // question fails the picture, rather than leaving it to Xwayland.
    char* compositing = nullptr;
    if (sd_bus_get_property_string(bus, "org.kde.KWin", "/Compositor", "org.kde.kwin.Compositing", "compositingType",
                                   nullptr, &compositing) < 0) {
        sd_bus_flush_close_unref(bus);
        throw std::runtime_error("kwin does not say how it draws (compositingType)");
    }
    const bool withOpenGL = std::strncmp(compositing, "gl", 2) == 0;
    std::free(compositing);
    if (!withOpenGL) {
        sd_bus_flush_close_unref(bus);
        return {};
    }
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        sd_bus_flush_close_unref(bus);
        throw std::runtime_error("no pipe for kwin's screenshot");
    }
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int result = sd_bus_call_method(bus, "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2",
                                    "CaptureArea", &error, &reply, "iiuua{sv}h", area.x, area.y,
                                    unsigned(area.width), unsigned(area.height), 0, pipeEnds[1]);
    close(pipeEnds[1]);
    // The answer says how the pixels come: kwin writes them to the pipe
    // after answering.
    std::uint32_t width = 0, height = 0, stride = 0, format = 0;
    if (result >= 0 && (result = sd_bus_message_enter_container(reply, 'a', "{sv}")) >= 0) {
        while ((result = sd_bus_message_enter_container(reply, 'e', "sv")) > 0) {
            const char* key = nullptr;
            sd_bus_message_read(reply, "s", &key);
            const std::string name = key;
            std::uint32_t* value = name == "width" ? &width : name == "height" ? &height
                                 : name == "stride" ? &stride : name == "format" ? &format : nullptr;
            if (value)
                result = sd_bus_message_read(reply, "v", "u", value);
            else
                result = sd_bus_message_skip(reply, "v");
            if (result < 0)
                break;
            sd_bus_message_exit_container(reply);
        }
    }
    const std::string why = error.message ? error.message : "error " + std::to_string(-result);
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_flush_close_unref(bus);
    std::string data;
    char chunk[65536];
    for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
        data.append(chunk, std::size_t(n));
    close(pipeEnds[0]);
    if (result < 0)
        throw std::runtime_error("kwin's CaptureArea failed: " + why);
    // QImage's 32-bit formats (RGB32, ARGB32, ARGB32 premultiplied): a
    // native-endian 0xAARRGGBB per pixel.
    if (format < 4 || format > 6 || width != unsigned(area.width) || height != unsigned(area.height) ||
        stride < 4 * width || data.size() < std::size_t(stride) * height)
        throw std::runtime_error("kwin's screenshot is not a " + std::to_string(area.width) + "x" +
                                 std::to_string(area.height) + " picture of 32-bit pixels");
    std::vector<std::uint8_t> rgb;
    rgb.reserve(std::size_t(width) * height * 3);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, data.data() + std::size_t(y) * stride + 4 * x, 4);
            rgb.insert(rgb.end(), {std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 8), std::uint8_t(pixel)});
        }
    return rgb;
}

void Kwin::disconnectInput()
{
    if (input_)
        org_kde_kwin_fake_input_destroy(input_);
    input_ = nullptr;
    if (wayland_)
        wl_display_disconnect(wayland_);
    wayland_ = nullptr;
}

void Kwin::movePointer(int x, int y)
{
    const auto [dx, dy] = pointer_.to(x, y);
    org_kde_kwin_fake_input_pointer_motion(input_, wl_fixed_from_int(dx), wl_fixed_from_int(dy));
    wl_display_flush(wayland_);
}

// By relative motion, as every move (RelativePointer).
// A move far up and left stops at the top-left corner of the output the
// pointer is on; moves left from there bring it onto the first output.
void Kwin::placePointer(int x, int y)
{
    const auto [dx, dy] = pointer_.toCorner(width_, height_);
    org_kde_kwin_fake_input_pointer_motion(input_, wl_fixed_from_int(dx), wl_fixed_from_int(dy));
    for (std::size_t i = 1; i < outputs_.size(); ++i) {
        org_kde_kwin_fake_input_pointer_motion(input_, wl_fixed_from_int(-outputs_[i].width), 0);
        org_kde_kwin_fake_input_pointer_motion(input_, wl_fixed_from_int(dx), wl_fixed_from_int(dy));
    }
    movePointer(x, y);
}

void Kwin::button(bool press)
{
    org_kde_kwin_fake_input_button(input_, BTN_LEFT, press ? WL_POINTER_BUTTON_STATE_PRESSED
                                                           : WL_POINTER_BUTTON_STATE_RELEASED);
    wl_display_flush(wayland_);
}

void Kwin::key(std::uint32_t keysym, bool press)
{
    org_kde_kwin_fake_input_keyboard_key(input_, evdevCode(keysym), press ? WL_KEYBOARD_KEY_STATE_PRESSED
                                                                          : WL_KEYBOARD_KEY_STATE_RELEASED);
    wl_display_flush(wayland_);
}

void Kwin::sync()
{
    if (wl_display_roundtrip(wayland_) < 0)
        throw std::runtime_error("kwin's Wayland connection failed");
}

void Kwin::closeFocused()
{
    key(XK_Alt_L, true);
    tap(XK_F4);
    key(XK_Alt_L, false);
    sync();
}
