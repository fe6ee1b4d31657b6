#!/bin/sh
# Runs the Windows executable under Wine as the program under test, in the
# Wine prefix that scripts/test-windows.sh made (WINEPREFIX).
#
# usage: wine-run.sh PROGRAM.exe [ARGUMENT...]
set -e
: "${WINEPREFIX:?a Wine prefix of the test run's own, as scripts/test-windows.sh makes}"

# OMBRIX_WINE_DPI (120, 144, 192: Windows' 125%, 150%, 200%) runs the program
# in a prefix whose display is scaled so (LogPixels), made on first use from
# this one's registry, sharing its drive C:. Wine 10 then gives a program that
# declares no DPI awareness coordinates scaled down, as Windows does; Wine 8
# gives them unscaled.
if [ -n "${OMBRIX_WINE_DPI:-}" ]; then
  scaled=$WINEPREFIX-dpi$OMBRIX_WINE_DPI
  if [ ! -d "$scaled" ]; then
    rm -rf "$scaled.new"
    mkdir "$scaled.new"
    cp -a "$WINEPREFIX"/*.reg "$WINEPREFIX"/.update-timestamp "$WINEPREFIX"/dosdevices "$scaled.new"
    ln -s "$WINEPREFIX"/drive_c "$scaled.new"
    WINEPREFIX=$scaled.new wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$OMBRIX_WINE_DPI" /f >/dev/null
    WINEPREFIX=$scaled.new wineserver -k
    WINEPREFIX=$scaled.new wineserver -w
    mv "$scaled.new" "$scaled"
  fi
  export WINEPREFIX=$scaled
fi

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
