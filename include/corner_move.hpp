// Whether the move of the pointer to the screen's corner at start cannot be
// trusted here: the platform may say the pointer is at the corner while it
// is elsewhere, or report it somewhere on the way there. Where it cannot, the
// dismissal rules learn the reference from the events (learnt(), in
// dismissal.hpp). One answer per platform: linux/corner_move.cpp on X servers,
// windows/corner_move.cpp on Windows.
#pragma once

#if defined(OMBRIX_X11) || defined(_WIN32)
bool cornerMoveUntrusted();
#else
// Systems where the move to the corner is all it says.
inline bool cornerMoveUntrusted()
{
    return false;
}
#endif
