/*
 * Lists the monitors, places the full-screen window, shows the message box and runs the preview
 * through Win32 calls. The preview measures its parent once, and the child window, texture, bitmap
 * header and pixel buffer all rely on that one size. Its loop then alternates between handling
 * messages and drawing, each step passing from the texture through a copied image into the buffer
 * and onto the child.
 */
#include "scr_win32.hpp"

namespace {

// `found` carries the address of the caller's vector. A RECT holds edges, so one from -1920 to 0
// becomes left -1920, width 1920.
BOOL CALLBACK addMonitor(HMONITOR, HDC, LPRECT r, LPARAM found)
{
    reinterpret_cast<std::vector<ScreenRect>*>(found)->push_back(
        {int(r->left), int(r->top), int(r->right - r->left), int(r->bottom - r->top)});
    // FALSE would end the enumeration after this monitor.
    return TRUE;
}

} // namespace

std::vector<ScreenRect> monitors()
{
    std::vector<ScreenRect> found;
    EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&found));
    return found;
}

void coverDesktop(HWND window, const ScreenRect& area)
{
    SetWindowPos(window, HWND_TOPMOST, area.left, area.top, area.width, area.height, SWP_SHOWWINDOW);
    SetForegroundWindow(window);
}

void showNothingToSet(HWND owner)
{
    // The handle may no longer name a window, and MessageBoxW fails on an invalid owner; null
    // gives a box without one.
    MessageBoxW(IsWindow(owner) ? owner : nullptr,
                L"Ombrix Set has nothing to set: the screensaver always shows the same animated fractal.",
                L"Ombrix Set", MB_OK | MB_ICONINFORMATION);
}

namespace {

sf::Vector2u clientSize(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    return sf::Vector2u(unsigned(r.right - r.left), unsigned(r.bottom - r.top));
}

// A plain child window: no background of its own (every step covers it) and
// no input handling.
HWND makeChild(HWND parent, sf::Vector2u size)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW c{};
    c.lpfnWndProc = DefWindowProcW;
    c.hInstance = instance;
    c.hCursor = LoadCursor(nullptr, IDC_ARROW);
    c.lpszClassName = L"OmbrixSetPreview";
    RegisterClassW(&c);
    return CreateWindowExW(0, c.lpszClassName, L"Ombrix Set", WS_CHILD | WS_VISIBLE, 0, 0, int(size.x), int(size.y),
                           parent, nullptr, instance, nullptr);
}

} // namespace

// Members are initialised in their declared order, so `size` must stay declared before `child`,
// `fractal` and `bgrx`. At 152x112 the buffer takes 68096 bytes.
Preview::Preview(HWND parentWindow)
    : parent(parentWindow), size(clientSize(parent)), child(makeChild(parent, size)), fractal(size),
      bgrx(std::size_t(size.x) * size.y * 4)
{
    resizeTexture(texture, size);
    // Rows from the top (a negative height), four bytes a pixel: blue, green,
    // red and one unused.
    bitmap.bmiHeader.biSize = sizeof(bitmap.bmiHeader);
    bitmap.bmiHeader.biWidth = LONG(size.x);
    bitmap.bmiHeader.biHeight = -LONG(size.y);
    bitmap.bmiHeader.biPlanes = 1;
    bitmap.bmiHeader.biBitCount = 32;
    bitmap.bmiHeader.biCompression = BI_RGB;
}

int Preview::run()
{
    MSG msg;
    while (IsWindow(parent) && IsWindow(child)) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // With no new step to show, go back to the messages and window checks.
        if (!fractal.advanceOrSleep())
            continue;
        fractal.draw(texture);
        texture.display();
        present();
    }
    return 0;
}

void Preview::present()
{
    const sf::Image image = texture.getTexture().copyToImage();
    const std::uint8_t* rgba = image.getPixelsPtr();
    // Swaps red and blue; the fourth byte keeps its initial zero.
    for (std::size_t i = 0; i < bgrx.size(); i += 4) {
        bgrx[i] = rgba[i + 2];
        bgrx[i + 1] = rgba[i + 1];
        bgrx[i + 2] = rgba[i];
    }
    const HDC dc = GetDC(child);
    SetDIBitsToDevice(dc, 0, 0, size.x, size.y, 0, 0, 0, size.y, bgrx.data(), &bitmap, DIB_RGB_COLORS);
    ReleaseDC(child, dc);
}
