#!/usr/bin/env bash
# Builds Ombrix Set, runs it on a private virtual screen and saves what it
# shows at a few moments of the animation as docs/screenshot-<seconds>s.png,
# then ends it with Escape as a user would.
#
# usage: scripts/screenshots.sh [SECONDS...]   (default: 5 20 40)
# BUILD_DIR (default build-shots) and SCREEN (default 960x540) can be set.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build-shots}
screen=${SCREEN:-960x540}
moments=("$@")
[ ${#moments[@]} -gt 0 ] || moments=(5 20 40)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target ombrix --parallel "$(nproc)"

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

. scripts/virtual-screen.sh
start_virtual_screen "$screen" "$work"

"$build/ombrix" 2>"$work/ombrix.log" &
program_pid=$!
if ! timeout 30 xdotool search --sync --name '^Ombrix Set$' >/dev/null; then
  cat "$work/ombrix.log" >&2
  echo "the window did not appear" >&2
  exit 1
fi
now_ms() { echo $(($(date +%s%N) / 1000000)); }
started=$(now_ms)

mkdir -p docs
for s in $(printf '%s\n' "${moments[@]}" | sort -n); do
  left=$((started + s * 1000 - $(now_ms)))
  [ "$left" -le 0 ] || sleep "$((left / 1000)).$(printf '%03d' $((left % 1000)))"
  import -window root -depth 8 "docs/screenshot-${s}s.png"
  echo "docs/screenshot-${s}s.png"
done

xdotool key Escape
status=0
wait "$program_pid" || status=$?
program_pid=""
if [ "$status" -ne 0 ]; then
  cat "$work/ombrix.log" >&2
  echo "ombrix exited with status $status after Escape" >&2
  exit 1
fi
