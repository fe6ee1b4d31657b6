#!/usr/bin/env bash
# Installs what is missing, builds a release of Ombrix Set and starts it.
#
# On a machine without a display (no DISPLAY) it shows what the program does
# instead, with scripts/preview.sh: it runs the program on a virtual
# 1920x1080 screen for 30 seconds and writes a contact sheet of four moments
# (OMBRIX_PREVIEW.png) and an animation of the whole run (OMBRIX_PREVIEW.webp),
# and says what it wrote, with both paths.
#
# Settings, from the environment:
#   OMBRIX_PREVIEW  where the preview goes, without extension (default
#                   ombrix-preview at the top of the repository)
#   and those of scripts/preview.sh: OMBRIX_PREVIEW_SCREEN,
#   OMBRIX_PREVIEW_MOMENTS, OMBRIX_PREVIEW_FPS.
set -euo pipefail
preview=$(realpath -m "${OMBRIX_PREVIEW:-$(dirname "$0")/../ombrix-preview}")
cd "$(dirname "$0")/.."

if [ -n "${DISPLAY:-}" ]; then scripts/deps.sh run; else scripts/deps.sh run-headless; fi
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-release --parallel "$(nproc)"
program=$PWD/build-release/ombrix

if [ -n "${DISPLAY:-}" ]; then
  exec "$program"
fi
exec scripts/preview.sh "$program" "$preview"
