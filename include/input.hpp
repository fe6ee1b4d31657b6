// The input the program's rules look at, in the project's own terms: what
// include/sfml_compat.hpp makes of each SFML event, whichever SFML version
// delivered it, and what the decisions (include/dismissal.hpp,
// windows/scr_dismissal.hpp) take.
#pragma once

#include <SFML/System/Vector2.hpp>

struct Input {
    enum Kind {
        Closed,              // a close request
        KeyPressed,          // a key pressed; `escape` says whether it is Escape
        MouseButtonPressed,  // a mouse button pressed
        WheelScrolled,       // a mouse wheel turned
        Resized,             // the window resized to `size`
        Other,               // anything else: releases, moves, focus, text...
    };

    Kind kind = Other;
    bool escape = false;
    sf::Vector2u size;
};
