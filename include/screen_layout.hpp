// The monitors, and where the screensavers draw on them: each monitor shows
// its own whole picture, sized to that monitor. On Linux (idle/display.hpp)
// each monitor has a window of its own; on Windows (windows/scr.cpp) one
// window covers the whole virtual screen, the smallest rectangle holding
// every monitor, and each monitor's picture is drawn in its part of it.
//
// Windows gives the monitors in desktop coordinates, where the primary
// monitor's top-left corner is (0, 0), so monitors left of or above it have
// negative coordinates; the window's own coordinates start at the virtual
// screen's top-left corner.
#pragma once

#include <algorithm>
#include <vector>

// A rectangle of the screen: its top-left corner and its size, in pixels.
// Made from Windows' own (windows/scr_win32.cpp) and from RandR's monitors
// (linux/screen_window.cpp).
struct ScreenRect {
    int left, top, width, height;

    bool operator==(const ScreenRect& o) const
    {
        return left == o.left && top == o.top && width == o.width && height == o.height;
    }
    bool operator!=(const ScreenRect& o) const { return !(*this == o); }
};

struct ScreenLayout {
    ScreenRect window;                 // the virtual screen, in desktop coordinates
    std::vector<ScreenRect> monitors;  // each monitor, in the window's coordinates
};

// `monitors` in desktop coordinates, at least one.
inline ScreenLayout screenLayout(const std::vector<ScreenRect>& monitors)
{
    int left = monitors.front().left, top = monitors.front().top;
    int right = left + monitors.front().width, bottom = top + monitors.front().height;
    for (const ScreenRect& m : monitors) {
        left = std::min(left, m.left);
        top = std::min(top, m.top);
        right = std::max(right, m.left + m.width);
        bottom = std::max(bottom, m.top + m.height);
    }
    ScreenLayout layout{{left, top, right - left, bottom - top}, {}};
    for (const ScreenRect& m : monitors)
        layout.monitors.push_back({m.left - left, m.top - top, m.width, m.height});
    return layout;
}
