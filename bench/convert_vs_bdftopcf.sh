#!/usr/bin/env bash
# One font conversion as a whole process, fenro --convert against X11's bdftopcf, on the same
# BDF of 256 glyphs of 24 x 16 dots: fenro reads it and writes a PSF, bdftopcf reads it and
# writes a PCF. Rounds alternate between the two; the best round of each counts. Prints the
# time per conversion and the ratio (fenro / bdftopcf; the goal is 1.0 or less), and beside
# them the start-up of fenro alone (--version), which maps only libc as bdftopcf does (the C++
# runtime is linked in; the other libraries are loaded by the work that uses them).
# Both replace their output in a temporary folder on the disk; fenro flushes the file and the
# folder to the disk as Save does (fsync), bdftopcf leaves them to the kernel.
#   bench/convert_vs_bdftopcf.sh [path/to/fenro]
set -euo pipefail
fenro=${1:-build-ci/fenro}
runs=${RUNS:-200}
rounds=${ROUNDS:-5}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
head -c 12288 /dev/urandom >"$dir/font.kdf"
"$fenro" --convert "$dir/font.kdf" "$dir/font.bdf"

# Nanoseconds for $runs runs of the command.
time_runs() {
  local start end
  start=$(date +%s%N)
  for _ in $(seq "$runs"); do "$@" >/dev/null; done
  end=$(date +%s%N)
  echo $((end - start))
}

best_fenro=0
best_peer=0
best_start=0
for _ in $(seq "$rounds"); do
  t=$(time_runs "$fenro" --version)
  if [ "$best_start" = 0 ] || [ "$t" -lt "$best_start" ]; then best_start=$t; fi
  t=$(time_runs "$fenro" --convert "$dir/font.bdf" "$dir/font.psf")
  if [ "$best_fenro" = 0 ] || [ "$t" -lt "$best_fenro" ]; then best_fenro=$t; fi
  t=$(time_runs bdftopcf -o "$dir/font.pcf" "$dir/font.bdf")
  if [ "$best_peer" = 0 ] || [ "$t" -lt "$best_peer" ]; then best_peer=$t; fi
done
echo "one BDF of 256 glyphs of 24 x 16 dots, each tool replacing its output; fenro flushes it"
echo "fenro --convert font.bdf font.psf: $((best_fenro / runs / 1000)) us per conversion"
echo "bdftopcf -o font.pcf font.bdf:     $((best_peer / runs / 1000)) us per conversion"
echo "fenro --version (start-up alone):  $((best_start / runs / 1000)) us per run"
awk -v a="$best_fenro" -v b="$best_peer" 'BEGIN { printf "ratio fenro / bdftopcf: %.2fx\n", a / b }'
