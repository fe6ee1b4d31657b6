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
        if (!inside->handle()) {
            std::cerr << "ombrix-saver: no window 0x" << std::hex << target.window << " to draw in\n";
            return 1;
        }
        window.create(inside->handle());
    } else {
        const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
        window.create(sf::VideoMode(desktop.width / 2, desktop.height / 2), "Ombrix Set");
    }
    sf::Event e;

    // The scene, and the animation clock, which starts running here.
    Fractal fractal(window.getSize());

    while (!terminated) {
        while (window.pollEvent(e)) {
            if (e.type == sf::Event::Closed)
                return 0;
            if (e.type == sf::Event::Resized) {
                const sf::Vector2u size(e.size.width, e.size.height);
                window.setView(sf::View(sf::FloatRect(0, 0, float(size.x), float(size.y))));
                fractal.resize(size);
            }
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
