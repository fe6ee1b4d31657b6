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
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "the virtual screen did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

"$program" &
program_pid=$!
sleep "$seconds"
shot=${OMBRIX_SCREENSHOT:-$PWD/ombrix-screenshot.png}
import -window root -depth 8 "$shot"
xdotool key Escape
wait "$program_pid"
echo "$shot"
