// Windows that a window manager shows full screen from their first showing,
// on X servers: Xwayland under mutter and kwin, and X11 window managers. What
// the window manager reads when a window is first mapped is on it before it
// is: the title, borderless (Motif's hints), the full-screen state (the
// Extended Window Manager Hints), and its place and size as the user's own
// (WM_NORMAL_HINTS' USPosition and USSize; without them kwin and X11 window
// managers showed a window meant for a second monitor on the first). The
// program's window under Xwayland (linux/full_screen.cpp) and ombrix-idle's
// window on each monitor (idle/display.cpp) are made so.
#pragma once

#include "../include/screen_layout.hpp"

#include <string>
#include <vector>

typedef struct _XDisplay Display;

// The monitors as RandR 1.5 lists them, the primary first; where it lists
// none, the whole screen.
std::vector<ScreenRect> monitorsOf(Display* dpy);

// Makes a window over `place`, unmapped, titled `title` (UTF-8), black until
// drawn in.
unsigned long makeFullScreenWindow(Display* dpy, const ScreenRect& place, const std::string& title);

// Asks again for the full-screen state of `window`, once shown, as the hints
// ask of a shown window: for a window manager that missed it all the same.
void askFullScreen(Display* dpy, unsigned long window);
