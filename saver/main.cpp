// Ombrix Set as an XScreenSaver display mode: the same picture and clock as
// the program, drawn into the window XScreenSaver (or its settings dialog's
// preview) gives it, or into an ordinary window of its own when started by
// hand. Input is XScreenSaver's business: the display mode never moves the
// pointer and never ends on input. It ends, with status 0, on SIGTERM, when
// its window goes away, or on a close request for a window of its own.
//
// It draws a frame only when the animation has advanced, so at most 60 a
// second: frames between two steps would be the same picture.

#include <SFML/Graphics.hpp>

#include "include/fractal.hpp"
#include "include/sfml_compat.hpp"
#include "saver/target.hpp"
#include "saver/x11_window.hpp"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>

namespace {

volatile std::sig_atomic_t terminated = 0;

void terminate(int)
{
    terminated = 1;
}

} // namespace

int main(int argc, char* argv[])
{
    const SaverTarget target = saverTarget({argv + 1, argv + argc}, std::getenv("XSCREENSAVER_WINDOW"));
    if (target.kind == SaverTarget::Invalid) {
        std::cerr << "ombrix-saver: " << target.problem << "\n"
                  << "usage: ombrix-saver [--root] [--window-id ID]\n";
        return 1;
    }

    // XScreenSaver ends a display mode with SIGTERM: the loop then ends
    // normally, releasing the window and its context.
    std::signal(SIGTERM, terminate);

    std::optional<ChildWindow> inside;
    sf::RenderWindow window;
    if (target.kind == SaverTarget::GivenWindow) {
        inside.emplace(target.window);
        // Asked to end, and the window gone with that, before it began: as
        // ombrix-idle does when the user is back at once.
        if (!inside->handle() && terminated)
            return 0;
        if (!inside->handle()) {
            std::cerr << "ombrix-saver: no window 0x" << std::hex << target.window << " to draw in\n";
            return 1;
        }
        window.create(inside->handle());
    } else {
        const sf::Vector2u desktop = sizeOf(sf::VideoMode::getDesktopMode());
        window.create(videoMode(desktop / 2u), "Ombrix Set");
    }
    Input e;

    // The scene, and the animation clock, which starts running here.
    Fractal fractal(window.getSize());

    while (!terminated) {
        while (pollInput(window, e)) {
            if (e.kind == Input::Closed)
                return 0;
            if (e.kind == Input::Resized)
                fractal.resize(window, e.size);
        }
        if (inside && !inside->followParent())
            return 0;

        if (!fractal.advanceOrSleep())
            continue;
        fractal.draw(window);
        window.display();
    }
    return 0;
}
