// Ombrix Set as a Windows screensaver (ombrix.scr): the same animated fractal
// full screen until the user's activity ends it, as a live preview in the
// Screen Saver Settings dialog, or a word that there is nothing to set. It
// draws only when the animation has advanced a step, so at most 60 frames a
// second, and sleeps in between.

#include <SFML/Graphics.hpp>

#include "../include/fractal.hpp"
#include "scr_command.hpp"
#include "scr_dismissal.hpp"
#include "scr_win32.hpp"

int main(int argc, char* argv[])
{
    const ScrCommand command = scrCommand(std::vector<std::string>(argv + 1, argv + argc));
    if (command.mode == ScrCommand::Configure) {
        showNothingToSet(reinterpret_cast<HWND>(command.window));
        return 0;
    }
    if (command.mode == ScrCommand::Preview)
        return Preview(reinterpret_cast<HWND>(command.window)).run();
    if (command.mode != ScrCommand::FullScreen)
        return 0;

    // Where the pointer is at start, before anything can move it: Windows'
    // business, left where it is, and the reference of its moves.
    const sf::Vector2i reference = sf::Mouse::getPosition();

    sf::VideoMode vmode = sf::VideoMode::getDesktopMode();
    sf::RenderWindow window(vmode, "Ombrix Set", sf::Style::Fullscreen, sf::ContextSettings());
    // The pointer is hidden while the saver runs, and shown again before the
    // window closes: under Wine, closing the window with the pointer hidden
    // after it had moved left the process running until the next input.
    window.setMouseCursorVisible(false);
    sf::Event e;

    // The scene, and the animation clock, which starts running here.
    Fractal fractal(window.getSize());

    for (;;) {
        while (window.pollEvent(e)) {
            if (e.type == sf::Event::Closed || endsSaver(e, sf::Mouse::getPosition(), reference)) {
                window.setMouseCursorVisible(true);
                window.close();
                return 0;
            }
        }

        if (!fractal.advanceOrSleep())
            continue;
        fractal.draw(window);
        window.display();
    }
}
