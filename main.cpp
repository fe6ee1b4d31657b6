// Ombrix Set: a full-screen animated fractal, drawn per pixel by a fragment
// program, advancing in fixed steps of a sixtieth of a second.

#include <SFML/Graphics.hpp>

#include "include/corner_move.hpp"
#include "include/dismissal.hpp"
#include "include/fractal.hpp"
#include "include/full_screen.hpp"

int main()
{
    sf::VideoMode vmode = sf::VideoMode::getDesktopMode();
    // The window covers the primary display; under Xwayland it is full
    // screen from its first showing and leaves the pointer free
    // (include/full_screen.hpp).
    FullScreen fullScreen(vmode, "Ombrix Set");
    sf::RenderWindow window;
    fullScreen.open(window);
    Input e;

    // The scene, and the animation clock, which starts running here.
    Fractal fractal(window.getSize());

    sf::Vector2i mousePos;
    sf::Mouse::setPosition(sf::Vector2i(0, 0));
    // Where the platform refuses to move the pointer, its actual place is the
    // reference, so that only a real movement ends the program. Where the
    // move cannot be trusted (Xwayland only pretends it, to a place on the
    // desktop; with several monitors the pointer may be read back before or
    // after it reaches the window) the reference is learnt from the events,
    // and the pointer is read relative to the desktop, so that the window
    // being placed and sized is not taken for a movement.
    const bool untrusted = cornerMoveUntrusted();
    auto pointer = [&] { return untrusted ? sf::Mouse::getPosition() : sf::Mouse::getPosition(window); };
    Reference currPos{pointer(), !untrusted};

    for (;;) {
        fullScreen.passOnRequests();
        // Until the reference is known the pointer is read on every pass as
        // well: under Wine a read within a tenth of a second of the move
        // returns the corner asked for, and the move's own events may be the
        // last before the user's.
        if (!currPos.known)
            currPos = learnt(currPos, pointer());
        while (pollInput(window, e)) {
            if (e.kind == Input::Closed) {
                window.close();
                return 0;
            }
            // A window manager may show the window at another size before
            // full screen (mutter maps it with a title bar first): the picture
            // follows the size the window has.
            if (e.kind == Input::Resized)
                fractal.resize(window, e.size);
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
