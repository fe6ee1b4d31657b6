// On Windows the move to the corner is trusted on one monitor, and nowhere
// else:
// - under Wine, the move is reported done and the pointer read back at the
//   corner, and about a second later read where it really rests, which the
//   program took for a movement and ended with no input;
// - on several monitors, under Wine too, the pointer moved to the primary
//   monitor's corner was read back there and then found at the primary's
//   edge at its old height.
// There the reference is learnt from the events, as under Xwayland. On one
// monitor of Windows itself nothing changes: the first movement of 16 pixels
// from the corner ends the program.

#include "../include/corner_move.hpp"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// Wine's ntdll exports its version; Windows' does not.
static bool underWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool cornerMoveUntrusted()
{
    return GetSystemMetrics(SM_CMONITORS) > 1 || underWine();
}
