// The display mode's own window inside a window that another client owns, on
// X11.
//
// XScreenSaver's window cannot be drawn in directly: SFML selects pointer
// button presses on a window it is handed, X lets one client alone select
// those on a window, and XScreenSaver already has, so SFML's set-up fails. A
// child window made here (same visual and colormap, same size) is the display
// mode's own, and SFML draws in that. The child follows the parent's size,
// and the parent's going away is reported, so that the display mode can end.
#pragma once

#include <SFML/System/Vector2.hpp>
#include <SFML/Window/WindowHandle.hpp>

typedef struct _XDisplay Display;

class ChildWindow {
public:
    // Makes and maps a child of `parent`, covering it. handle() is 0 when the
    // parent does not exist.
    explicit ChildWindow(unsigned long parent);
    ~ChildWindow();
    ChildWindow(const ChildWindow&) = delete;
    ChildWindow& operator=(const ChildWindow&) = delete;

    sf::WindowHandle handle() const { return child_; }

    // Takes in what happened to the parent since the last call, giving the
    // child the parent's new size; false once the parent has gone.
    bool followParent();

private:
    Display* dpy_;
    unsigned long parent_;
    unsigned long child_ = 0;
};
