// The screensaver's preview drawing into a 152x112 window at (40, 30) titled
// "Ombrix Set", made by this program, as the settings dialog's little monitor
// would be. The window shows once the preview is ready, so that its picture
// follows the clock from the moment the window appears; closing the window
// ends the program with the preview's status.

#include "../../windows/scr_win32.hpp"

int main()
{
    const HWND window = CreateWindowExW(0, L"Static", L"Ombrix Set", WS_POPUP | WS_CLIPCHILDREN, 40, 30, 152, 112,
                                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    Preview preview(window);
    ShowWindow(window, SW_SHOWNORMAL);
    return preview.run();
}
