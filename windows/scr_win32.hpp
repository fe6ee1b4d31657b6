// What the screensaver asks of Windows beyond SFML: the monitors, a window
// over all of them, the live preview in the Screen Saver Settings dialog's
// little monitor, and the message box that stands for settings.
#pragma once

#include "../include/fractal.hpp"
#include "../include/screen_layout.hpp"

#include <SFML/Graphics.hpp>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <vector>

// Every monitor of the desktop, in desktop coordinates (the primary
// monitor's top-left corner at (0, 0)).
std::vector<ScreenRect> monitors();

// Puts `window` over `area` of the desktop, above every window that is not
// itself on top, and gives it the keyboard. A window over the whole desktop
// of several monitors rather than a full-screen one: Windows makes a
// full-screen window on the primary monitor only, and under Wine with two
// monitors that moved the pointer onto the primary monitor and held it there.
// `area` is in real pixels, as the process is per-monitor DPI aware (its
// manifest, windows/ombrix.manifest). When a monitor's scale changes while
// the saver runs, Windows sends the window WM_DPICHANGED with a rectangle
// scaled for the new scale; SFML leaves it to DefWindowProc, which neither
// moves nor sizes the window, and a change of scale moves no monitor in real
// pixels: the window and the pictures stay where they are.
void coverDesktop(HWND window, const ScreenRect& area);

// Says, in a message box owned by `owner` (when it is a window), that there
// is nothing to set; returns once the user has closed it.
void showNothingToSet(HWND owner);

// The preview: a child window of `parent`, made by this process and filling
// the parent's client area, shows the animation, taking no input.
//
// The picture is drawn off-screen and copied into the child window with GDI,
// not drawn there through OpenGL. Drawing with OpenGL needs a pixel format
// set on the window's device context, and the parent belongs to another
// process (the settings dialog): Wine refuses a pixel format on another
// process's window, and under Wine, OpenGL drawing in a child window stayed
// black even within one process, while the GDI copy shows, on Windows as
// under Wine. At the preview's size (152x112 in the dialog) the copy costs
// next to nothing.
class Preview {
public:
    // Makes the child window and the scene; the animation clock starts here.
    explicit Preview(HWND parent);

    // Draws each step of the animation until the parent window goes away
    // (the dialog closed, or another screensaver chosen), or the child window
    // is closed (a close request destroys it); returns the exit status, 0.
    int run();

private:
    void present();

    HWND parent;
    sf::Vector2u size;
    HWND child;
    sf::RenderTexture texture;
    Fractal fractal;
    BITMAPINFO bitmap{};
    std::vector<std::uint8_t> bgrx;
};
