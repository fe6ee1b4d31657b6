#!/usr/bin/env bash
# Installs what building, running and testing Ombrix Set needs on a Debian
# machine, and the further packages named as arguments.
#
# Installing takes root: as another user it runs apt-get through sudo, and
# where there is no sudo it names the missing packages and the command that
# installs them, and fails.
set -euo pipefail

packages=(
  g++ cmake make
  libsfml-dev
  libgtest-dev
  xvfb libgl1-mesa-dri
  libx11-dev libxtst-dev
  xdotool wmctrl fluxbox imagemagick ffmpeg
  glslang-tools
  desktop-file-utils libxml2-utils man-db groff-base dpkg-dev file
  libpng-dev
  python3
  gnuplot-nox
  # the display mode's tests run it under a real XScreenSaver, with its GL visual helper
  xscreensaver xscreensaver-gl
  # Telling Xwayland apart (RandR), and a real Wayland compositor for the
  # end-to-end tests: sway with Xwayland, input through wayvnc, grim's shots.
  libxrandr-dev libxfixes-dev sway xwayland wayvnc grim
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "Ombrix Set needs Debian packages that are not installed: ${missing[*]}" >&2
    echo "Installing them takes root. As root, run:" >&2
    echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
