#!/bin/sh
# Runs the Windows executable under Wine as the program under test, in the
# Wine prefix that scripts/test-windows.sh made (WINEPREFIX).
#
# usage: wine-run.sh PROGRAM.exe [ARGUMENT...]
set -e
: "${WINEPREFIX:?a Wine prefix of the test run's own, as scripts/test-windows.sh makes}"

# Each test gets a Wine session of its own: Wine keeps its server and desktop
# process a while after a program ends, so end what an earlier test (on an X
# server now gone) left in the prefix.
wineserver -k 2>/dev/null || true
wineserver -w

# Wine skips moving the pointer to (0, 0) when it takes it to be there
# already, as it does at start-up: put the X pointer there as the program asks.
# OMBRIX_POINTER_AT ("X Y") puts it elsewhere, for a program that leaves the
# pointer where it is.
xdotool mousemove ${OMBRIX_POINTER_AT:-0 0}

# Wine's debugging channels stay off unless a test turns some on.
WINEDEBUG=${WINEDEBUG:--all} exec wine "$@"
