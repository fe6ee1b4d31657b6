#!/usr/bin/env bash
# Builds the benchmark (in build-bench/, or $BUILD_DIR) and measures on this
# machine: the shipped fragment program against the literal baseline, the real
# program's first frame and peak memory, the animation clock's catch-up, and
# the processor time a minute of the program, the display mode and
# ombrix-idle's display.
# Rewrites the measured part of bench/RESULTS.md and draws bench/fps.png.
# Extra arguments go to the benchmark, e.g. --rounds 11 or
# --also name=file.frag to put another fragment program in the turns.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh bench

build=${BUILD_DIR:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOMBRIX_BUILD_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target ombrix ombrix-saver ombrix-idle ombrix_bench >/dev/null

out="$build/bench/results"
mkdir -p "$out"
"$build/bench/ombrix_bench" --literal bench/literal.frag --program "$build/ombrix" --out "$out" "$@"

# The measured part of RESULTS.md sits between two markers; the rest (what was
# tried and what it gave) is kept as written.
python3 - "$out/measured.md" bench/RESULTS.md <<'PY'
import sys
measured, results = open(sys.argv[1]).read(), sys.argv[2]
begin, end = "<!-- measured: begin -->", "<!-- measured: end -->"
try:
    text = open(results).read()
except FileNotFoundError:
    text = "# Benchmark results\n\n" + begin + "\n" + end + "\n"
head, rest = text.split(begin, 1)
tail = rest.split(end, 1)[1]
open(results, "w").write(head + begin + "\n" + measured + end + tail)
PY

gnuplot <<PLOT
set terminal pngcairo size 800,500 noenhanced
set output "bench/fps.png"
set title "Ombrix fragment program on llvmpipe (median, bars: min to max)"
set xlabel "pixels (millions)"
set ylabel "frames per second"
set logscale y
set grid
set key top right
plot "$out/fps.dat" using (\$1/1e6):2:3:4 with yerrorlines title "literal", \
     "$out/fps.dat" using (\$1/1e6):5:6:7 with yerrorlines title "shipped"
PLOT
echo "wrote bench/RESULTS.md and bench/fps.png"
