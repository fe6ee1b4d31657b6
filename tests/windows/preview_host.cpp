// Plays the Screen Saver Settings dialog's little monitor: makes a 152x112
// window at (40, 30) titled "Ombrix Set preview host", starts the screensaver
// given as the argument with /p and that window's handle, as the dialog does,
// and reports on standard output what it sees of the saver's windows, until
// its window is closed. Then it reports whether the saver was still running
// at that moment and how the saver ended.
//
// usage: preview_host SCREENSAVER

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

PROCESS_INFORMATION saver{};
bool runningAtClose = false;

bool saverRunning()
{
    return WaitForSingleObject(saver.hProcess, 0) == WAIT_TIMEOUT;
}

LRESULT CALLBACK hostProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CLOSE)
        runningAtClose = saverRunning();
    if (msg == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcW(window, msg, wParam, lParam);
}

DWORD processOf(HWND window)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

BOOL CALLBACK countVisibleOfSaver(HWND window, LPARAM count)
{
    if (IsWindowVisible(window) && processOf(window) == saver.dwProcessId)
        ++*reinterpret_cast<int*>(count);
    return TRUE;
}

void report(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The host's children, the first's owner and where it lies in the client area.
void reportChildren(HWND host, HWND first)
{
    int count = 0;
    for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT))
        ++count;
    RECT client, child;
    GetClientRect(host, &client);
    GetWindowRect(first, &child);
    MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&child), 2);
    report("child windows " + std::to_string(count) + ", first of the saver's process " +
           (processOf(first) == saver.dwProcessId ? "yes" : "no") + ", at " + std::to_string(child.left) + "," +
           std::to_string(child.top) + " size " + std::to_string(child.right - child.left) + "x" +
           std::to_string(child.bottom - child.top) + ", client area " + std::to_string(client.right) + "x" +
           std::to_string(client.bottom));
}

} // namespace

int main(int argc, char* argv[])
{
    // Lines end in a bare line feed, as the test reads them.
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc != 2) {
        std::fprintf(stderr, "usage: preview_host SCREENSAVER\n");
        return 2;
    }
    WNDCLASSW c{};
    c.lpfnWndProc = hostProc;
    c.hInstance = GetModuleHandleW(nullptr);
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    c.lpszClassName = L"OmbrixSetPreviewHost";
    RegisterClassW(&c);
    const HWND host = CreateWindowExW(0, c.lpszClassName, L"Ombrix Set preview host",
                                      WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 40, 30, 152, 112, nullptr, nullptr,
                                      c.hInstance, nullptr);

    std::string command =
        std::string("\"") + argv[1] + "\" /p " + std::to_string(reinterpret_cast<std::uintptr_t>(host));
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &saver)) {
        report("cannot start " + command);
        return 1;
    }
    report("started " + command);

    // Every tenth of a second: the child window, once it appears, and the
    // saver's visible top-level windows, of which there should be none.
    SetTimer(host, 1, 100, nullptr);
    bool childSeen = false;
    int mostVisible = 0;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER) {
            const HWND first = GetWindow(host, GW_CHILD);
            if (first && !childSeen) {
                childSeen = true;
                reportChildren(host, first);
            }
            int visible = 0;
            EnumWindows(countVisibleOfSaver, reinterpret_cast<LPARAM>(&visible));
            mostVisible = std::max(mostVisible, visible);
        }
        DispatchMessageW(&msg);
    }

    report("visible top-level windows of the saver, at most " + std::to_string(mostVisible));
    report(std::string("saver running when the window closed ") + (runningAtClose ? "yes" : "no"));
    if (WaitForSingleObject(saver.hProcess, 10000) != WAIT_OBJECT_0) {
        report("saver still running 10 s after the window closed");
        TerminateProcess(saver.hProcess, 1);
        return 0;
    }
    DWORD status = 0;
    GetExitCodeProcess(saver.hProcess, &status);
    report("saver ended with status " + std::to_string(status));
    return 0;
}
