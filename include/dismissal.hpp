// When user input ends the program: Escape pressed, or the pointer found more
// than 15 pixels from its reference position on either axis.
#pragma once

#include "input.hpp"

#include <SFML/System/Vector2.hpp>

#include <cstdlib>

// True when the pointer is more than 15 pixels from `reference` on either
// axis: the user has moved it.
inline bool leftTheBox(sf::Vector2i mousePos, sf::Vector2i reference)
{
    return std::abs(mousePos.x - reference.x) > 15 || std::abs(mousePos.y - reference.y) > 15;
}

// `mousePos` is the pointer's live position on the desktop when the event is
// handled, never coordinates carried by the event itself.
inline bool dismisses(const Input& e, sf::Vector2i mousePos, sf::Vector2i currPos)
{
    if (e.kind == Input::KeyPressed && e.escape)
        return true;
    return leftTheBox(mousePos, currPos);
}

// The reference position, and whether it is known yet.
//
// Xwayland, the X server of Wayland desktops, only pretends to move the
// pointer: it reports the pointer at the place it was asked to move it to
// until the compositor's pointer first enters one of its windows, and from
// then on where the pointer really is; the real pointer never moved. There the
// reference starts unknown, at the pretended place, and becomes the first
// position reported anywhere else. That holds however late the compositor's
// report comes. Where the pointer really rests on the pretended place, the
// two reports are the same, so the first movement is taken as the reference.
struct Reference {
    sf::Vector2i at;
    bool known;
};

// The reference once the live position `mousePos` has been read at an event.
// While it is unknown the pointer is reported at the reference's place, so
// only Escape ends the program.
inline Reference learnt(Reference currPos, sf::Vector2i mousePos)
{
    if (currPos.known || mousePos == currPos.at)
        return currPos;
    return {mousePos, true};
}
