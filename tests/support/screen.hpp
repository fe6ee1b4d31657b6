// What a test sees and does on an X display: the program's window, the
// screen's pixels, the pointer, and real input through XTest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace screen {

struct WindowInfo {
    unsigned long id = 0;
    std::string title;
    int x = 0, y = 0, width = 0, height = 0, border = 0;
    bool decorated = true;  // false when the window asks for no frame or bypasses the window manager
};

// The top-level window titled `title`, waiting up to `seconds` for it to be
// mapped; id 0 if none appeared.
WindowInfo findWindow(Display* dpy, const std::string& title, double seconds);

// The windows shown now whose WM_CLASS instance is `instance`, with their
// places on the screen.
std::vector<WindowInfo> windowsOfClass(Display* dpy, const std::string& instance);

// A rectangle of the screen, in pixels from its top-left corner.
struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

// The whole screen, or an area of it; rows from the top, RGB.
std::vector<std::uint8_t> capture(Display* dpy);
std::vector<std::uint8_t> capture(Display* dpy, const Area& area);

// The contents of `window` as the X server holds them, if the window is
// `width` x `height`; else (or if it has gone) nothing. Rows from the top, RGB.
std::vector<std::uint8_t> captureWindow(Display* dpy, unsigned long window, int width, int height);

// The pointer's position on the screen.
void pointer(Display* dpy, int& x, int& y);

// Waits up to `seconds` for the pointer to rest at (x, y).
bool waitPointerAt(Display* dpy, int x, int y, double seconds);
// Waits up to `seconds` for the pointer to be reported elsewhere than (x, y).
bool waitPointerAwayFrom(Display* dpy, int x, int y, double seconds);

// Real input, as a user's devices would produce it.
void movePointer(Display* dpy, int x, int y);
void key(Display* dpy, const char* keysym, bool press);
void tap(Display* dpy, const char* keysym);
void click(Display* dpy, unsigned button);

// Gives the keyboard focus to `window`, waiting until it has it.
void focus(Display* dpy, unsigned long window);

// A small plain window of the test's own, 10x10 at (100, 100) unless an area
// is given, mapped and ready to take the focus.
unsigned long createWindow(Display* dpy, const Area& area = {100, 100, 10, 10});
void destroyWindow(Display* dpy, unsigned long window);

// Grabs the pointer for this connection, confined to `window`, as another
// client may: while the grab lasts the pointer stays inside the window, and a
// move to anywhere else puts it at the nearest point inside. True if the grab
// took.
bool confinePointer(Display* dpy, unsigned long window);

// A close request, as a window manager or desktop sends it.
void requestClose(Display* dpy, unsigned long window);

// True if every pixel has this colour.
bool uniform(const std::vector<std::uint8_t>& rgb, std::uint8_t r, std::uint8_t g, std::uint8_t b);

// True if every pixel of an image `width` pixels wide has this colour, except
// those inside `area`.
bool uniformOutside(const std::vector<std::uint8_t>& rgb, int width, const Area& area, std::uint8_t r,
                    std::uint8_t g, std::uint8_t b);

} // namespace screen
