// kwin, KDE Plasma's compositor, as the tests' Wayland desktop: on a virtual
// output, on a session bus of its own, with real input through its fake
// input Wayland protocol (org_kde_kwin_fake_input). kwin offers that protocol
// to any client when started with its permission checks off.
#pragma once

#include "desktop.hpp"

struct wl_display;
struct org_kde_kwin_fake_input;

class Kwin : public Desktop {
public:
    // `outputs` virtual outputs of `width` x `height`, side by side; with
    // its screen locker where `lockScreen`, else without.
    Kwin(int width, int height, int outputs = 1, bool lockScreen = false);
    ~Kwin() override;

    void movePointer(int x, int y) override;
    void placePointer(int x, int y) override;
    void key(std::uint32_t keysym, bool press) override;
    void button(bool press) override;
    // A round trip to kwin: it has handled every request before it answers.
    void sync() override;
    // Alt+F4, KDE Plasma's close shortcut.
    void closeFocused() override;
    // kwin's picture of the output, without the pointer, through its
    // screenshot service (ScreenShot2), which kwin opens to any client when
    // started with its permission checks off. kwin takes screenshots only
    // where it draws with OpenGL, which kwin 6 does not on virtual outputs
    // of a machine without a graphics device (it draws with QPainter): there,
    // none.
    std::vector<std::uint8_t> captureOutput(std::size_t index) const override;
    // Locks the session, as Plasma does after its idle time: Lock on
    // kwin's org.freedesktop.ScreenSaver. Throws if kwin refuses.
    void lock();

private:
    // Connects to kwin's Wayland display and takes its fake input.
    void connectInput(const std::string& wayland);
    void disconnectInput();

    wl_display* wayland_ = nullptr;
    org_kde_kwin_fake_input* input_ = nullptr;
    RelativePointer pointer_;
};
