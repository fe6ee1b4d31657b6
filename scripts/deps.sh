#!/usr/bin/env bash
# Installs the Debian packages that one of the project's commands needs, and
# no more; each command's script calls it with its own name:
#
#   run           scripts/run.sh on a display: build a release and start it
#   run-headless  scripts/run.sh without a display: also the preview
#   test          scripts/test.sh: build and run the tests
#   windows       scripts/windows.sh: the Windows cross build
#   test-windows  scripts/test-windows.sh: the Windows tests under Wine
#   test-wine     scripts/test-windows.sh given a cross build made already
#                 (WINDOWS_BUILD): the same but the cross compiler
#   bench         bench/run.sh: the benchmark
#   debian        scripts/debian.sh: making a root of another Debian release to run them in
#
# Installing takes root: as another user it runs apt-get through sudo, and
# where there is no sudo it names the missing packages and the command that
# installs them, and fails.
#
# usage: scripts/deps.sh COMMAND
set -euo pipefail

# Building a release: the compiler, CMake, SFML, Xlib with RandR (telling
# Xwayland apart; the display mode's window), and libpng for the icons drawn
# at build time; for ombrix-idle, sd-bus, libwayland's client with
# wayland-scanner and the idle protocols' descriptions, and Xlib's
# MIT-SCREEN-SAVER.
build=(g++ cmake make libsfml-dev libx11-dev libxrandr-dev libpng-dev
  libsystemd-dev libwayland-dev libwayland-bin wayland-protocols plasma-wayland-protocols libxss-dev)
# The program on a private virtual screen, drawn by Mesa's software driver,
# found and driven with xdotool.
virtual_screen=(xvfb libgl1-mesa-dri xdotool)
# The preview: recorded with ffmpeg, the contact sheet made with ImageMagick
# and labelled in DejaVu Sans (which Debian 13 and later no longer bring with
# ImageMagick).
preview=("${virtual_screen[@]}" ffmpeg imagemagick fonts-dejavu-core)
# The test support's X libraries (the benchmark uses them too), and
# GoogleTest; its Wayland desktops' input is built with what ombrix-idle is
# (sd-bus for mutter's D-Bus API, kwin's fake input protocol with libwayland's
# client and wayland-scanner), and mutter's screen casts are read with
# libpipewire.
x_libraries=(libxtst-dev libxfixes-dev)
test_build=("${x_libraries[@]}" libgtest-dev libpipewire-0.3-dev)
# A virtual X server with two monitors: Xorg with the dummy driver, its
# monitors laid out with xrandr.
two_monitors=(xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils)
# The Windows cross compiler; ccache keeps SFML's build between builds; git
# fetches SFML's source where no copy of it is at hand.
windows=("${build[@]}" g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 ccache git)
# The Windows tests: built for Linux as the other tests, run under Wine on
# virtual screens of one and two monitors.
wine_tests=("${build[@]}" "${test_build[@]}" "${virtual_screen[@]}" "${two_monitors[@]}" wine wine64 python3)

# The screensaver daemons of MATE and Xfce, each in a D-Bus session of its
# own, set up through gsettings and xfconf-query; Debian 12 has no
# xfce4-screensaver.
screensaver_daemons=(mate-screensaver dbus-daemon libglib2.0-bin)
if [ "$(. /etc/os-release && echo "${VERSION_CODENAME:-}")" != bookworm ]; then
  screensaver_daemons+=(xfce4-screensaver xfconf)
fi
# kwin's screen locker draws its greeter with Qt's Wayland platform: Qt 5's
# for kwin 5 (Debian 12), Qt 6's for kwin 6.
if [ "$(. /etc/os-release && echo "${VERSION_CODENAME:-}")" = bookworm ]; then
  kwin_locker=(qtwayland5)
else
  kwin_locker=(qt6-wayland)
fi

case ${1:-} in
  run) packages=("${build[@]}") ;;
  run-headless) packages=("${build[@]}" "${preview[@]}") ;;
  test)
    packages=("${build[@]}" "${test_build[@]}" "${preview[@]}" "${two_monitors[@]}"
      wmctrl fluxbox glslang-tools
      desktop-file-utils libxml2-utils man-db groff-base dpkg-dev file lintian appstream
      sway swayidle xwayland wayvnc grim
      mutter pipewire-bin gnome-shell kwin-wayland "${kwin_locker[@]}" dbus
      xscreensaver xscreensaver-gl
      "${screensaver_daemons[@]}")
    ;;
  windows) packages=("${windows[@]}") ;;
  test-windows) packages=("${windows[@]}" "${wine_tests[@]}") ;;
  # The cross build's binutils read the executables' headers.
  test-wine) packages=("${wine_tests[@]}" binutils-mingw-w64-x86-64) ;;
  bench) packages=("${build[@]}" "${x_libraries[@]}" xvfb libgl1-mesa-dri python3 gnuplot-nox) ;;
  # debootstrap, which checks what it fetches with gpgv against Debian's keys.
  debian) packages=(debootstrap gpgv debian-archive-keyring) ;;
  *)
    echo "usage: scripts/deps.sh run|run-headless|test|windows|test-windows|test-wine|bench|debian" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "Ombrix Set's '$1' needs Debian packages that are not installed: ${missing[*]}" >&2
    echo "Installing them takes root. As root, run:" >&2
    echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  sudo="sudo"
fi
# Another install (in another checkout, or another run sharing a root) may
# hold APT's locks for a while: the install waits for dpkg's lock; the update,
# which does not wait for the lock of the package lists, is tried again.
export DEBIAN_FRONTEND=noninteractive
for try in 1 2 3 4 5 6 7 8 9 10; do
  $sudo apt-get update -q && break
  [ "$try" -lt 10 ] || exit 1
  sleep 30
done
$sudo apt-get -o DPkg::Lock::Timeout=1200 install -y -q --no-install-recommends "${missing[@]}"
