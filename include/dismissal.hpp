// When user input ends the program: Escape pressed, or the pointer found more
// than 15 pixels from its reference position on either axis.
#pragma once

#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Event.hpp>

#include <cstdlib>

// `mousePos` is the pointer's live position relative to the window when the
// event is handled, never coordinates carried by the event itself.
inline bool dismisses(const sf::Event& e, sf::Vector2i mousePos, sf::Vector2i currPos)
{
    if (e.type == sf::Event::KeyPressed && e.key.code == sf::Keyboard::Escape)
        return true;
    return std::abs(mousePos.x - currPos.x) > 15 || std::abs(mousePos.y - currPos.y) > 15;
}
