// What every Ombrix Set executable draws, and when: a rectangle the size of
// the target, drawn through the fractal program, whose "time" follows the
// animation clock in fixed steps of a sixtieth of a second.
//
// The scene is made in start-up order (render states, rectangle, fragment
// program with its "resolution", then the clock, which starts running there)
// and released in reverse.
#pragma once

#include "animation_clock.hpp"
#include "ombrix"
#include "sfml_compat.hpp"

#include <SFML/Graphics.hpp>

#include <cstdint>

class Fractal {
public:
    explicit Fractal(sf::Vector2u size)
    {
        rect.setFillColor(sf::Color::Black);
        // Without a usable fragment program the rectangle is drawn plain
        // (black): handing SFML an unusable shader would make every frame log
        // an error.
        if (loadFragmentShader(ombrixShader, ombrix))
            states.shader = &ombrixShader;
        resize(size);
    }

    // Follows a new size of the target; the animation goes on.
    void resize(sf::Vector2u size)
    {
        rect.setSize(sf::Vector2f(size));
        ombrixShader.setUniform("resolution", sf::Vector2f(size));
    }

    // The same for a window resized to `size`, whose view then shows the
    // whole new area, from (0, 0).
    void resize(sf::RenderTarget& window, sf::Vector2u size)
    {
        const sf::Vector2f area(size);
        window.setView(sf::View(area / 2.f, area));
        resize(size);
    }

    // Consumes the real time elapsed since the last call in whole steps, and
    // gives "time" the animation time after the last of them. Returns the
    // number of steps run: none means the picture has not changed.
    std::int64_t advance()
    {
        frameTime += clock.restart();
        AnimationAdvance advance = advanceAnimation(frameTime, dt, timePerFrame);
        frameTime = advance.frameTime;
        dt = advance.dt;
        if (advance.steps > 0)
            ombrixShader.setUniform("time", dt.asSeconds());
        return advance.steps;
    }

    // For a display that draws only new pictures: advances the animation,
    // and where no step was due, sleeps until the next one is and returns
    // false, as a frame drawn now would repeat the last one.
    bool advanceOrSleep()
    {
        if (advance() > 0)
            return true;
        sf::sleep(timePerFrame - frameTime + sf::microseconds(1));
        return false;
    }

    // One frame: the orange clear colour, covered completely by the picture.
    void draw(sf::RenderTarget& target)
    {
        target.clear(sf::Color(200, 100, 0, 255));
        target.draw(rect, states);
    }

private:
    sf::RenderStates states;
    sf::RectangleShape rect;
    sf::Shader ombrixShader;

    sf::Clock clock;
    sf::Time frameTime = sf::Time::Zero;
    sf::Time timePerFrame = sf::seconds(1.f / 60.f);
    sf::Time dt = sf::Time::Zero;
};
