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
    // The pointer is read relative to the desktop, where it rests whatever
    // the window manager does with the window: a window manager may show the
    // window framed, lower down, before it makes it full screen (fluxbox
    // does at times), and read relative to the window the corner was then
    // 19 pixels above it, which ended the program once the window was full
    // screen. Where the platform refuses to move the pointer, its actual
    // place is the reference, so that only a real movement ends the program.
    // Where the move cannot be trusted (Xwayland only pretends it, to a
    // place on the desktop; with several monitors the pointer may be read
    // back before or after it reaches the window) the reference is learnt
    // from the events.
    Reference currPos{sf::Mouse::getPosition(), !cornerMoveUntrusted()};

    for (;;) {
        fullScreen.passOnRequests();
        // Until the reference is known the pointer is read on every pass as
        // well: under Wine a read within a tenth of a second of the move
        // returns the corner asked for, and the move's own events may be the
        // last before the user's.
        if (!currPos.known)
            currPos = learnt(currPos, sf::Mouse::getPosition());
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
            mousePos = sf::Mouse::getPosition();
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
