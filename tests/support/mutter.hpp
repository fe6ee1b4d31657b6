// mutter, GNOME's compositor, as the tests' Wayland desktop: headless with a
// virtual monitor, on a session bus of its own, with real input through its
// remote desktop D-Bus API. A remote desktop session lasts as long as the
// D-Bus connection that made it, so the desktop holds one connection.
#pragma once

#include "desktop.hpp"
#include "screen_cast.hpp"

#include <memory>

class Mutter : public Desktop {
public:
    // A virtual monitor of `width` x `height`, and a second of `second`'s
    // size right of it if that has one.
    Mutter(int width, int height, OutputSize second = {});
    ~Mutter() override;

    void movePointer(int x, int y) override;
    void placePointer(int x, int y) override;
    void key(std::uint32_t keysym, bool press) override;
    void button(bool press) override;
    // Each call waits for mutter's answer: it has taken the input by then.
    void sync() override {}
    // Alt+F4, GNOME's close shortcut.
    void closeFocused() override;
    // mutter's picture of the monitor, without the pointer: a screen cast of
    // every monitor, started at the first call, with a PipeWire daemon of the
    // desktop's user for it.
    std::vector<std::uint8_t> captureOutput(std::size_t index) const override;

protected:
    // For GNOME Shell, which is mutter with GNOME's shell in it: it starts
    // itself, then startInput().
    Mutter(const std::string& name, int width, int height) : Desktop(name, width, height) {}
    // The remote desktop session on the session bus, started; and its end.
    void startInput();
    void endInput();

    // Calls a method of the remote desktop session with `signature` and its
    // arguments; throws, saying why, if it fails.
    template <typename... Args>
    void call(const char* method, const char* signature, Args... args);

    // The connection to the session bus that holds the session.
    sd_bus* bus_ = nullptr;
    RelativePointer pointer_;

private:
    std::string session_;
    mutable std::unique_ptr<Program> pipewire_;
    mutable std::unique_ptr<ScreenCast> cast_;
};
