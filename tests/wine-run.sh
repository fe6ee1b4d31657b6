#!/bin/sh
# Runs the Windows executable under Wine as the program under test, in the
# Wine prefix that scripts/test-windows.sh made (WINEPREFIX).
#
# usage: wine-run.sh PROGRAM.exe
set -e
: "${WINEPREFIX:?a Wine prefix of the test run's own, as scripts/test-windows.sh makes}"

# Each test gets a Wine session of its own: Wine keeps its server and desktop
# process a while after a program ends, so end what an earlier test (on an X
# server now gone) left in the prefix.
wineserver -k 2>/dev/null || true
wineserver -w

# Wine skips moving the pointer to (0, 0) when it takes it to be there
# already, as it does at start-up: put the X pointer there as the program asks.
xdotool mousemove 0 0

WINEDEBUG=-all exec wine "$1"
