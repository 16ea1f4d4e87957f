#!/usr/bin/env bash
# Compares FENRO's sixel encoder with img2sixel (libsixel) on the same preview picture: the
# picture after 98 typed keys, CGA 640 x 200, stretched to 800 x 500 pixels (10 x 20 cells).
# Like with like: both are timed as whole processes (start, read the PBM, encode, write the file),
# img2sixel runs with nearest-neighbour scaling and no dithering (-r nearest -d none) in two
# colours, and every output is decoded (ImageMagick) and compared with the stretched picture, so
# the figures are only for pictures that are the same pixel for pixel.
# Usage: bench/compare_img2sixel.sh [BUILD_DIR]   (default: build-ci; needs fenro_bench and
#        sixel_encode_pbm built there)
set -euo pipefail
cd "${0%/*}/.."

build=${1:-build-ci}
bench=$build/bench/fenro_bench
ours=$build/bench/sixel_encode_pbm
for tool in img2sixel convert compare; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool not found (Debian packages libsixel-bin, imagemagick): comparison skipped"
    exit 0
  fi
done
for binary in "$bench" "$ours"; do
  if [[ ! -x $binary ]]; then
    echo "no $binary: build the fenro_bench and sixel_encode_pbm targets first" >&2
    exit 1
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

FENRO_PICTURE_DIR=$work "$bench" --benchmark_filter='BM_WritePreviewFiles' >/dev/null 2>&1
"$ours" "$work/preview.pbm" 80 25 10 20 "$work/stretched.pbm" >"$work/ours.six"

# Pixels of a sixel file that differ from the stretched picture, decoded by ImageMagick. A PBM's
# set bits are black, so img2sixel draws lit dots black; fenro's encoder draws them in the lit
# colour (here white) on black: `-negate` for the reference then.
differing() {
  convert "$1" -colorspace gray -threshold 50% "$work/decoded.png"
  convert "$work/stretched.pbm" ${2:+-negate} "$work/reference.png"
  compare -metric AE "$work/decoded.png" "$work/reference.png" null: 2>&1 || true
}

# Mean milliseconds of one run of a command, over $runs runs.
runs=20
per_run_ms() {
  local start end i
  start=$(date +%s%N)
  for ((i = 0; i < runs; ++i)); do "$@" >"$work/out.six"; done
  end=$(date +%s%N)
  awk -v t=$((end - start)) -v n=$runs 'BEGIN {printf "%.2f", t / n / 1e6}'
}

img2sixel -p 2 -d none -r nearest -w 800 -h 500 "$work/preview.pbm" >"$work/theirs.six"
img2sixel -p 2 -d none "$work/stretched.pbm" >"$work/theirs-unscaled.six"
ours_diff=$(differing "$work/ours.six" lit-white)
theirs_diff=$(differing "$work/theirs.six")
unscaled_diff=$(differing "$work/theirs-unscaled.six")

# img2sixel's own nearest-neighbour scaling when it gives the same pixels; else it is given the
# picture already stretched, so that both encode the same pixels.
if [[ $theirs_diff == 0 ]]; then
  theirs_args=(-p 2 -d none -r nearest -w 800 -h 500 "$work/preview.pbm")
  theirs_how="img2sixel -p 2 -d none -r nearest -w 800 -h 500 (scales the 640 x 200 picture)"
else
  theirs_args=(-p 2 -d none "$work/stretched.pbm")
  theirs_how="img2sixel -p 2 -d none on the picture stretched beforehand (its own -r nearest scaling differs in $theirs_diff pixels)"
fi
img2sixel "${theirs_args[@]}" >"$work/theirs.six"

ours_ms=$(per_run_ms "$ours" "$work/preview.pbm" 80 25 10 20)
theirs_ms=$(per_run_ms img2sixel "${theirs_args[@]}")
printf 'P4\n1 1\n\0' >"$work/dot.pbm"
ours_start=$(per_run_ms "$ours" "$work/dot.pbm" 1 1 1 1)
theirs_start=$(per_run_ms img2sixel -p 2 -d none "$work/dot.pbm")

echo "Both timed as whole processes (start, read the PBM, encode, write sixel), mean of $runs runs;"
echo "pixels differing from the stretched 800 x 500 picture after decoding: fenro $ours_diff,"
echo "img2sixel -r nearest $theirs_diff, img2sixel on the stretched picture $unscaled_diff."
echo "img2sixel run: $theirs_how"
printf '%-10s %10s %14s %22s\n' encoder bytes "ms/picture" "ms for a 1 x 1 picture"
printf '%-10s %10d %14s %22s\n' fenro "$(stat -c %s "$work/ours.six")" "$ours_ms" "$ours_start"
printf '%-10s %10d %14s %22s\n' img2sixel "$(stat -c %s "$work/theirs.six")" "$theirs_ms" \
  "$theirs_start"
