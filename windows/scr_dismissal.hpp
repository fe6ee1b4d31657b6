// When the user's activity ends the full-screen screensaver: any key or mouse
// button pressed, the wheel turned, or the pointer found more than 15 pixels
// from where it was at start on either axis.
#pragma once

#include "../include/dismissal.hpp"

#include "../include/input.hpp"

#include <SFML/System/Vector2.hpp>

// `mousePos` is the pointer's live position when the event is handled, and
// `reference` where it was when the saver started, both on the desktop:
// Windows may have moved it before, and where it is is Windows' business, so
// the saver never moves it.
// Releases end nothing: the key or click that started the saver (Explorer's
// "Test", the settings' "Preview") is released after it has begun.
inline bool endsSaver(const Input& e, sf::Vector2i mousePos, sf::Vector2i reference)
{
    if (e.kind == Input::KeyPressed || e.kind == Input::MouseButtonPressed || e.kind == Input::WheelScrolled)
        return true;
    return leftTheBox(mousePos, reference);
}
