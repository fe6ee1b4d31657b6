#!/usr/bin/env bash
# Installs what building, running and testing Ombrix Set needs on a Debian
# machine, and the further packages named as arguments.
set -euo pipefail

packages=(
  g++ cmake make
  libsfml-dev
  libgtest-dev
  xvfb libgl1-mesa-dri
  libx11-dev libxtst-dev
  xdotool wmctrl fluxbox imagemagick
  glslang-tools
  desktop-file-utils libxml2-utils man-db groff-base dpkg-dev file
  libpng-dev
  python3
  gnuplot-nox
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
