#!/usr/bin/env bash
# The PNG specimen conversion as a whole process, fenro --convert FONT.kdf FONT.png, beside the
# same process without the picture (--convert to PSF: start-up, reading, writing and flushing the
# file to the disk, all but drawing and compressing the sheet), and then the sheet alone in the
# process (bench/png_specimen_bench.cpp): drawing it, encoding it, and the floor of one pass of
# libpng's own compression (asking libpng for the size first costs two). The font's glyphs are
# pseudo-random dots, the most a sheet has to compress. The best round of each counts.
#   bench/png_specimen_convert.sh [path/to/fenro] [path/to/fenro_bench]
set -euo pipefail
fenro=${1:-build-ci/fenro}
bench=${2:-build-ci/bench/fenro_bench}
runs=${RUNS:-20}
rounds=${ROUNDS:-5}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# 12288 bytes from a fixed seed, the same on every run.
LC_ALL=C awk 'BEGIN { x = 1; for (i = 0; i < 12288; i++) { x = (x * 1103515245 + 12345) % 2147483648;
  printf "%c", int(x / 65536) % 256 } }' >"$dir/font.kdf"
[ "$(stat -c %s "$dir/font.kdf")" = 12288 ] || { echo "the font is not 12288 bytes" >&2; exit 1; }

# Microseconds for one run of the command, the best of $rounds rounds of $runs runs.
best_us() {
  local best=0 start end each
  for _ in $(seq "$rounds"); do
    start=$(date +%s%N)
    for _ in $(seq "$runs"); do "$@" >/dev/null; done
    end=$(date +%s%N)
    each=$(((end - start) / runs / 1000))
    if [ "$best" = 0 ] || [ "$each" -lt "$best" ]; then best=$each; fi
  done
  echo "$best"
}

png=$(best_us "$fenro" --convert "$dir/font.kdf" "$dir/font.png")
psf=$(best_us "$fenro" --convert "$dir/font.kdf" "$dir/font.psf")
echo "whole process, best of $rounds rounds of $runs:"
echo "  --convert to PNG:              $png us ($(stat -c %s "$dir/font.png") bytes)"
echo "  --convert to PSF (no picture): $psf us"
echo "  the picture's share:           $((png - psf)) us"
if [ -x "$bench" ]; then
  "$bench" --benchmark_filter='Specimen' --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true 2>/dev/null | grep -E '_median|Benchmark'
fi
