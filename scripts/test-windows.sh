#!/usr/bin/env bash
# Builds the Windows executable and zip (scripts/windows.sh) and tests them:
# the executable's headers and the zip's contents, and the program under Wine
# on private Xvfb servers, held to the rules of the Linux end-to-end tests.
# Arguments go to ctest. BUILD_DIR is as for scripts/windows.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -n "${WINDOWS_BUILD:-}" ]; then
  scripts/deps.sh test-wine
else
  scripts/deps.sh test-windows
fi
mkdir -p "${BUILD_DIR:-build-windows}"
build=$(cd "${BUILD_DIR:-build-windows}" && pwd)
# WINDOWS_BUILD names a cross build made already (a win64 directory that
# scripts/windows.sh -DBUILD_TESTING=ON made, e.g. on this machine for a run
# in a root of another Debian release), tested as it is.
if [ -n "${WINDOWS_BUILD:-}" ]; then
  win64=$(cd "$WINDOWS_BUILD" && pwd)
else
  scripts/windows.sh -DBUILD_TESTING=ON
  win64=$build/win64
fi
cmake -S . -B "$build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON "-DOMBRIX_WINDOWS_BUILD=$win64"
cmake --build "$build/test" --target windows_test --parallel "$(nproc)"

# A Wine prefix of this run's own, made once, and the copies of it that the
# tests of display scaling make (tests/wine-run.sh); at the end each one's
# wineserver ends what still runs in it.
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
end_wine() {
  local prefix
  for prefix in "$work"/prefix*; do
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    WINEPREFIX=$prefix wineserver -w
  done
  rm -rf "$work"
}
trap end_wine EXIT
if ! wineboot -i >"$work/wineboot.log" 2>&1; then
  cat "$work/wineboot.log" >&2
  echo "wineboot could not make the Wine prefix" >&2
  exit 1
fi
wineserver -w

# Display scaling is tested where Wine scales what a program that declares no
# DPI awareness reads, as Windows does: Wine 10 (Debian 13) does; Debian 12's
# Wine 8 reads it unscaled, where the tests could not fail.
scaling=()
case $(wine --version) in
  wine-[0-8].*) scaling=(-E ScreensaverScaled) ;;
esac

ctest --test-dir "$build/test" -L windows --output-on-failure --no-tests=error "${scaling[@]}" "$@"
