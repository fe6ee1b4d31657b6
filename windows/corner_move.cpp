// On Windows the move to the corner is never trusted, and the reference is
// learnt from the events, as under Xwayland. Under Wine the move is all it
// says only when the pointer already rests at the corner: Wine reports it
// done and reads the pointer at the corner right after, and about a second
// later reads it where it rested (on two monitors, at the primary monitor's
// edge), which the program took for a movement and ended with no input.
// Learning it costs nothing on Windows itself: there the pointer is read at
// the corner until the user moves it, and the first place read elsewhere
// becomes the reference, so the user's first movement counts from there
// rather than from the corner.

#include "../include/corner_move.hpp"

bool cornerMoveUntrusted()
{
    return true;
}
