// Where the full-screen screensaver draws: one window over the whole virtual
// screen, the smallest rectangle holding every monitor, and in it each
// monitor's own picture, sized to that monitor.
//
// Windows gives the monitors in desktop coordinates, where the primary
// monitor's top-left corner is (0, 0), so monitors left of or above it have
// negative coordinates; the window's own coordinates start at the virtual
// screen's top-left corner.
#pragma once

#include <SFML/Graphics/Rect.hpp>

#include <algorithm>
#include <vector>

struct ScreenLayout {
    sf::IntRect window;                 // the virtual screen, in desktop coordinates
    std::vector<sf::IntRect> monitors;  // each monitor, in the window's coordinates
};

// `monitors` in desktop coordinates, at least one.
inline ScreenLayout screenLayout(const std::vector<sf::IntRect>& monitors)
{
    int left = monitors.front().left, top = monitors.front().top;
    int right = left + monitors.front().width, bottom = top + monitors.front().height;
    for (const sf::IntRect& m : monitors) {
        left = std::min(left, m.left);
        top = std::min(top, m.top);
        right = std::max(right, m.left + m.width);
        bottom = std::max(bottom, m.top + m.height);
    }
    ScreenLayout layout{{left, top, right - left, bottom - top}, {}};
    for (const sf::IntRect& m : monitors)
        layout.monitors.emplace_back(m.left - left, m.top - top, m.width, m.height);
    return layout;
}
