#!/usr/bin/env bash
# Installs what is missing, builds a release of Ombrix Set and starts it.
#
# On a machine without a display it starts a virtual 1920x1080 screen, lets
# the program run for a few seconds, saves a screenshot, prints its path, and
# ends the program with Escape.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-release --parallel "$(nproc)" >/dev/null
program=$PWD/build-release/ombrix

if [ -n "${DISPLAY:-}" ]; then
  exec "$program"
fi

seconds=${OMBRIX_RUN_SECONDS:-5}
work=$(mktemp -d)
xvfb_pid=""
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
. scripts/virtual-screen.sh
start_virtual_screen 1920x1080 "$work"

"$program" &
program_pid=$!
sleep "$seconds"
shot=${OMBRIX_SCREENSHOT:-$PWD/ombrix-screenshot.png}
import -window root -depth 8 "$shot"
xdotool key Escape
wait "$program_pid"
echo "$shot"
