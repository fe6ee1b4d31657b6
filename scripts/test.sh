#!/usr/bin/env bash
# Installs what is missing, builds Ombrix Set with its tests and runs them all.
#
# --sanitize does the same in a build of its own (SANITIZE_BUILD_DIR, default
# build-sanitize) where everything is compiled with UndefinedBehaviorSanitizer,
# any finding fatal, and the test programs with AddressSanitizer as well
# (its leak check passing over the GL driver's own, tests/lsan.supp).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh test

if [ "${1:-}" = --sanitize ]; then
  shift
  build=${SANITIZE_BUILD_DIR:-build-sanitize}
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DOMBRIX_TEST_ASAN=ON \
    "-DCMAKE_CXX_FLAGS=-fsanitize=undefined -fno-sanitize-recover=undefined"
  export UBSAN_OPTIONS=print_stacktrace=1
  export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
else
  build=${BUILD_DIR:-build}
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
fi
cmake --build "$build" --parallel "$(nproc)"
ctest --test-dir "$build" --output-on-failure --no-tests=error "$@"
