// Ombrix Set as a Windows screensaver (ombrix.scr): the same animated fractal
// on every monitor, each its own whole picture, until the user's activity
// ends it; as a live preview in the Screen Saver Settings dialog; or a word
// that there is nothing to set. It draws only when the animation has
// advanced a step, so at most 60 frames a second, and sleeps in between.

#include <SFML/Graphics.hpp>

#include "../include/fractal.hpp"
#include "../include/sfml_compat.hpp"
#include "scr_command.hpp"
#include "scr_dismissal.hpp"
#include "../include/screen_layout.hpp"
#include "scr_win32.hpp"

#include <memory>
#include <vector>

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
    // business, left where it is, and the reference of its moves, anywhere
    // on the desktop.
    const sf::Vector2i reference = sf::Mouse::getPosition();

    // One borderless window over every monitor; the display's mode stays as
    // it is.
    const ScreenLayout layout = screenLayout(monitors());
    sf::RenderWindow window(videoMode({unsigned(layout.window.width), unsigned(layout.window.height)}), "Ombrix Set",
                            sf::Style::None);
    coverDesktop(nativeHandle(window), layout.window);
    // The pointer is hidden while the saver runs, and shown again before the
    // window closes: under Wine, closing the window with the pointer hidden
    // after it had moved left the process running until the next input.
    window.setMouseCursorVisible(false);
    Input e;

    // Each monitor's picture is drawn at that monitor's size, off-screen, and
    // placed on it: the fragment program draws from window coordinates, so
    // drawing straight into a part of the window would show only part of a
    // picture there.
    std::vector<std::unique_ptr<sf::RenderTexture>> pictures;
    for (const ScreenRect& m : layout.monitors) {
        pictures.push_back(std::make_unique<sf::RenderTexture>());
        resizeTexture(*pictures.back(), {unsigned(m.width), unsigned(m.height)});
    }

    // The scene, and the animation clock, which starts running here: every
    // monitor shows the same step.
    Fractal fractal(pictures.front()->getSize());

    for (;;) {
        while (pollInput(window, e)) {
            if (e.kind == Input::Closed || endsSaver(e, sf::Mouse::getPosition(), reference)) {
                window.setMouseCursorVisible(true);
                window.close();
                return 0;
            }
        }

        if (!fractal.advanceOrSleep())
            continue;
        window.clear();
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            const ScreenRect& m = layout.monitors[i];
            fractal.resize(pictures[i]->getSize());
            fractal.draw(*pictures[i]);
            pictures[i]->display();
            sf::Sprite picture(pictures[i]->getTexture());
            picture.setPosition({float(m.left), float(m.top)});
            window.draw(picture);
        }
        window.display();
    }
}
