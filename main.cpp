// Ombrix Set: a full-screen animated fractal, drawn per pixel by a fragment
// program, advancing in fixed steps of a sixtieth of a second.

#include <SFML/Graphics.hpp>

#include "include/animation_clock.hpp"
#include "include/dismissal.hpp"
#include "include/ombrix"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

int main()
{
    sf::VideoMode vmode = sf::VideoMode::getDesktopMode();
    sf::RenderWindow window(vmode, "Ombrix Set", sf::Style::Fullscreen, sf::ContextSettings());
    sf::Event e;
#ifdef _WIN32
    // The taskbar and Alt+Tab show the window's own icon, and SFML gives it
    // none: hand it the executable's.
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    for (const auto& [which, size] : {std::pair(ICON_BIG, SM_CXICON), std::pair(ICON_SMALL, SM_CXSMICON)}) {
        const int pixels = GetSystemMetrics(size);
        const HANDLE icon = LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, pixels, pixels, 0);
        SendMessageW(window.getSystemHandle(), WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
    }
#endif

    sf::RenderStates states;
    sf::RectangleShape rect(sf::Vector2f(0, 0));
    rect.setSize(sf::Vector2f(window.getSize()));
    rect.setFillColor(sf::Color::Black);
    sf::Shader ombrixShader;
    // Without a usable fragment program the rectangle is drawn plain (black):
    // handing SFML an unusable shader would make every frame log an error.
    if (ombrixShader.loadFromMemory(ombrix, sf::Shader::Fragment))
        states.shader = &ombrixShader;
    ombrixShader.setUniform("resolution", sf::Vector2f(window.getSize()));

    sf::Clock clock;
    sf::Time frameTime = sf::Time::Zero;
    sf::Time timePerFrame = sf::seconds(1.f / 60.f);
    sf::Time dt = sf::Time::Zero;

    sf::Vector2i mousePos;
    sf::Mouse::setPosition(sf::Vector2i(0, 0));
    // Where the platform refuses to move the pointer, its actual place is the
    // reference, so that only a real movement ends the program.
    sf::Vector2i currPos = sf::Mouse::getPosition(window);

    for (;;) {
        while (window.pollEvent(e)) {
            if (e.type == sf::Event::Closed) {
                window.close();
                return 0;
            }
            mousePos = sf::Mouse::getPosition(window);
            if (dismisses(e, mousePos, currPos)) {
                window.close();
                return 0;
            }
        }

        frameTime += clock.restart();
        AnimationAdvance advance = advanceAnimation(frameTime, dt, timePerFrame);
        frameTime = advance.frameTime;
        dt = advance.dt;
        if (advance.steps > 0)
            ombrixShader.setUniform("time", dt.asSeconds());

        window.clear(sf::Color(200, 100, 0, 255));
        window.draw(rect, states);
        window.display();
    }
}
