// The program's full-screen window, and how it gets there.
//
// SFML's full-screen window holds the pointer: on X servers it grabs it,
// confined to the window, each time the window gains the focus. Under
// Xwayland, the X server of Wayland desktops, that confinement is X's alone:
// Xwayland moves its own idea of the pointer into the window while the
// compositor's pointer stays where the user left it, and reports the real
// place again at the compositor's next word. SFML also shows its window first
// and asks for full screen after, and the compositor may place and show it
// elsewhere in between (mutter with a title bar); a report Xwayland makes
// then adds the window's old place to where the pointer is over it. In both
// ways the program read the pointer tens of pixels from where it rests, and
// ended with no input, or at a jiggle of a few pixels.
//
// So under Xwayland the window is made here, full screen before it is shown
// (the state is on it when it is first mapped, as the window manager reads
// it), borderless, at the primary monitor's place, and SFML draws in it
// without holding the pointer. Everywhere else, and under wlroots' window
// manager (sway), which does not read the state so, SFML's full screen.
// linux/full_screen.cpp on X servers.
//
// The window manager's requests to a window (close it, answer a ping) go to
// the connection that made it, not to SFML's: passOnRequests() hands them on
// to SFML, once per pass of the main loop.
#pragma once

#include "sfml_compat.hpp"

class FullScreen {
public:
    FullScreen(const sf::VideoMode& vmode, const sf::String& title);
    ~FullScreen();
    FullScreen(const FullScreen&) = delete;
    FullScreen& operator=(const FullScreen&) = delete;

    // Opens `window` full screen.
    void open(sf::RenderWindow& window);

    // Hands the window manager's requests to the window on to SFML.
    void passOnRequests();

private:
    sf::VideoMode vmode_;
    sf::String title_;
#if defined(OMBRIX_X11)
    // Under Xwayland, the connection that owns the window made here, which
    // goes with it, and the window.
    struct _XDisplay* dpy_ = nullptr;
    unsigned long xWindow_ = 0;
#endif
};

#if !defined(OMBRIX_X11)
inline FullScreen::FullScreen(const sf::VideoMode& vmode, const sf::String& title) : vmode_(vmode), title_(title) {}
inline FullScreen::~FullScreen() = default;
inline void FullScreen::open(sf::RenderWindow& window)
{
    window.create(vmode_, title_, fullScreen, sf::ContextSettings());
}
// SFML's own window gets them itself.
inline void FullScreen::passOnRequests() {}
#endif
