// Ombrix Set: a full-screen animated fractal, drawn per pixel by a fragment
// program, advancing in fixed steps of a sixtieth of a second.

#include <SFML/Graphics.hpp>

#include "include/dismissal.hpp"
#include "include/fractal.hpp"
#include "linux/xwayland.hpp"

int main()
{
    sf::VideoMode vmode = sf::VideoMode::getDesktopMode();
    sf::RenderWindow window(vmode, "Ombrix Set", sf::Style::Fullscreen, sf::ContextSettings());
    sf::Event e;

    // The scene, and the animation clock, which starts running here.
    Fractal fractal(window.getSize());

    sf::Vector2i mousePos;
    sf::Mouse::setPosition(sf::Vector2i(0, 0));
    // Where the platform refuses to move the pointer, its actual place is the
    // reference, so that only a real movement ends the program. Xwayland only
    // pretends to move it, to a place on the desktop: there the reference is
    // learnt from the events, and the pointer is read relative to the desktop,
    // so that the compositor placing and sizing the window is not taken for a
    // movement.
    const bool pretended = underXwayland();
    auto pointer = [&] { return pretended ? sf::Mouse::getPosition() : sf::Mouse::getPosition(window); };
    Reference currPos{pointer(), !pretended};

    for (;;) {
        while (window.pollEvent(e)) {
            if (e.type == sf::Event::Closed) {
                window.close();
                return 0;
            }
            mousePos = pointer();
            currPos = learnt(currPos, mousePos);
            if (dismisses(e, mousePos, currPos.at)) {
                window.close();
                return 0;
            }
        }

        fractal.advance();

        fractal.draw(window);
        window.display();
    }
}
