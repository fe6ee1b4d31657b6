#!/usr/bin/env bash
# Builds the Windows executable and zip (scripts/windows.sh) and tests them:
# the executable's headers and the zip's contents, and the program under Wine
# on private Xvfb servers, held to the rules of the Linux end-to-end tests.
# Arguments go to ctest. BUILD_DIR is as for scripts/windows.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh test-windows
scripts/windows.sh -DBUILD_TESTING=ON
build=$(cd "${BUILD_DIR:-build-windows}" && pwd)
cmake -S . -B "$build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON "-DOMBRIX_WINDOWS_BUILD=$build/win64"
cmake --build "$build/test" --target windows_test --parallel "$(nproc)"

# A Wine prefix of this run's own, made once; at the end its wineserver ends
# what still runs in it.
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
trap 'wineserver -k 2>/dev/null || true; wineserver -w; rm -rf "$work"' EXIT
if ! wineboot -i >"$work/wineboot.log" 2>&1; then
  cat "$work/wineboot.log" >&2
  echo "wineboot could not make the Wine prefix" >&2
  exit 1
fi
wineserver -w

ctest --test-dir "$build/test" -L windows --output-on-failure --no-tests=error "$@"
