#!/usr/bin/env bash
# Installs what is missing, cross-builds Ombrix Set for 64-bit Windows with
# MinGW-w64 and SFML 2.6.2 linked statically, and writes
# BUILD_DIR/win64/ombrix-VERSION-win64.zip (BUILD_DIR defaults to
# build-windows); prints the zip's path. Arguments go to CMake when it
# configures the build (-DBUILD_TESTING=ON adds the programs the tests under
# Wine use).
#
# SFML's source comes from SFML_SOURCE, a directory or a .tar.gz, when given,
# else from ../shared/vendor/SFML-2.6.2.tar.gz when present, else from SFML's
# repository.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh windows

mkdir -p "${BUILD_DIR:-build-windows}"
build=$(cd "${BUILD_DIR:-build-windows}" && pwd)

# The icon is drawn by the icon tool built for this machine.
cmake -S . -B "$build/icon" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build/icon" --target ombrix_icon --parallel "$(nproc)" >/dev/null

sfml=()
source=${SFML_SOURCE:-}
[ -n "$source" ] || [ ! -f ../shared/vendor/SFML-2.6.2.tar.gz ] || source=../shared/vendor/SFML-2.6.2.tar.gz
if [ -d "$source" ]; then
  sfml=("-DFETCHCONTENT_SOURCE_DIR_SFML=$(cd "$source" && pwd)")
elif [ -n "$source" ]; then
  # Unpacked once: files kept as they are keep SFML's build up to date.
  mkdir -p "$build/sfml-source"
  tar xzf "$source" -C "$build/sfml-source" --skip-old-files
  sfml=("-DFETCHCONTENT_SOURCE_DIR_SFML=$(echo "$build"/sfml-source/*)")
fi

# Building SFML is the slow part: ccache keeps what it compiles (in
# ~/.cache/ccache) for the next build, in this checkout's build directory or
# in another checkout's.
export CCACHE_BASEDIR=$PWD
cmake -S . -B "$build/win64" --toolchain cmake/mingw-w64-x86_64.cmake --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  "-DOMBRIX_ICON_TOOL=$build/icon/data/ombrix_icon" "${sfml[@]}" "$@" >/dev/null
cmake --build "$build/win64" --parallel "$(nproc)"
cpack --config "$build/win64/CPackConfig.cmake" -B "$build/win64" >/dev/null
ls "$build"/win64/ombrix-*-win64.zip
