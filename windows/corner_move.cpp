// On Windows the move to the corner is trusted on one monitor only. Under
// Wine on two monitors the pointer, moved to the primary monitor's corner,
// was read back there and then found at the primary's edge at its old
// height, and the program took that for a movement and ended with no input.
// With more than one monitor the reference is therefore learnt from the
// events, as under Xwayland; on one monitor nothing changes.

#include "../include/corner_move.hpp"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

bool cornerMoveUntrusted()
{
    return GetSystemMetrics(SM_CMONITORS) > 1;
}
