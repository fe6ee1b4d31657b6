#!/usr/bin/env bash
# Builds Ombrix Set, runs it on a private virtual screen and saves what it
# shows at a few moments of the animation as docs/screenshot-<seconds>s.png,
# then ends it with Escape as a user would. Then it records the animation of
# the README, docs/ombrix.webp, with scripts/preview.sh: the first 16 seconds
# on a 384x216 screen at 8 frames a second.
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
trap 'stop_virtual_screen; rm -rf "$work"' EXIT
. scripts/virtual-screen.sh
start_virtual_screen "$screen" "$work"
show_program "$build/ombrix" "$work"

mkdir -p docs
for s in $(printf '%s\n' "${moments[@]}" | sort -n); do
  wait_until "$s"
  import -window root -depth 8 "docs/screenshot-${s}s.png"
  echo "docs/screenshot-${s}s.png"
done
end_program

OMBRIX_PREVIEW_SCREEN=384x216 OMBRIX_PREVIEW_MOMENTS=16 OMBRIX_PREVIEW_FPS=8 \
  scripts/preview.sh "$build/ombrix" "$work/readme" >/dev/null
cp "$work/readme.webp" docs/ombrix.webp
echo docs/ombrix.webp
