#!/usr/bin/env bash
# An OpenType bitmap font made as a whole process, fenro --convert against X11's fonttosfnt, from
# the same BDF of 256 glyphs of 24 x 16 dots; beside them fenro writing TrueType outlines of the
# same font. Rounds alternate between the tools; the best round of each counts. Prints the time
# per conversion and the ratio (fenro / fonttosfnt; the goal is 1.0 or less). fenro flushes its
# output and the folder to the disk as Save does (fsync), fonttosfnt leaves them to the kernel.
#   bench/convert_vs_fonttosfnt.sh [path/to/fenro]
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

best_otb=0
best_ttf=0
best_peer=0
for _ in $(seq "$rounds"); do
  t=$(time_runs "$fenro" --convert "$dir/font.bdf" "$dir/font.otb")
  if [ "$best_otb" = 0 ] || [ "$t" -lt "$best_otb" ]; then best_otb=$t; fi
  t=$(time_runs "$fenro" --convert "$dir/font.bdf" "$dir/font.ttf")
  if [ "$best_ttf" = 0 ] || [ "$t" -lt "$best_ttf" ]; then best_ttf=$t; fi
  t=$(time_runs fonttosfnt -o "$dir/peer.otb" "$dir/font.bdf")
  if [ "$best_peer" = 0 ] || [ "$t" -lt "$best_peer" ]; then best_peer=$t; fi
done
echo "one BDF of 256 glyphs of 24 x 16 dots, each tool replacing its output; fenro flushes it"
echo "fenro --convert font.bdf font.otb:  $((best_otb / runs / 1000)) us per conversion"
echo "fenro --convert font.bdf font.ttf:  $((best_ttf / runs / 1000)) us per conversion"
echo "fonttosfnt -o font.otb font.bdf:    $((best_peer / runs / 1000)) us per conversion"
awk -v a="$best_otb" -v b="$best_peer" 'BEGIN { printf "ratio fenro / fonttosfnt: %.2fx\n", a / b }'
