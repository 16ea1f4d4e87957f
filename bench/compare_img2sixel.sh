#!/usr/bin/env bash
# Compares FENRO's sixel encoder with img2sixel (libsixel) on the same preview picture: the
# picture after 98 typed keys, CGA 640 x 200, stretched to 800 x 500 pixels (10 x 20 cells).
# Usage: bench/compare_img2sixel.sh [path/to/fenro_bench]   (default: build-ci/bench/fenro_bench)
set -euo pipefail
cd "${0%/*}/.."

bench=${1:-build-ci/bench/fenro_bench}
if ! command -v img2sixel >/dev/null 2>&1; then
  echo "img2sixel not found (Debian package libsixel-bin): comparison skipped"
  exit 0
fi
if [[ ! -x $bench ]]; then
  echo "no benchmark binary at $bench: build the fenro_bench target first" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Our figures: bytes and mean time per whole-picture encode; the files for img2sixel.
FENRO_PICTURE_DIR=$work "$bench" --benchmark_format=csv \
  --benchmark_filter='BM_WritePreviewFiles|BM_SixelWholePicture/hercules:0' \
  >"$work/ours.csv" 2>/dev/null
ours_ns=$(awk -F, '/BM_SixelWholePicture/ {print $3}' "$work/ours.csv")
ours_bytes=$(stat -c %s "$work/preview.six")

# img2sixel on the same dots at the same pixel size, two colours.
runs=20
start=$(date +%s%N)
for ((i = 0; i < runs; ++i)); do
  img2sixel -p 2 -w 800 -h 500 "$work/preview.pbm" >"$work/img2sixel.six"
done
end=$(date +%s%N)
theirs_ms=$(awk -v t=$((end - start)) -v n=$runs 'BEGIN {printf "%.2f", t / n / 1e6}')
theirs_bytes=$(stat -c %s "$work/img2sixel.six")

# The same for a 1 x 1 picture: what starting img2sixel costs without encoding.
printf 'P4\n1 1\n\0' >"$work/dot.pbm"
start=$(date +%s%N)
for ((i = 0; i < runs; ++i)); do
  img2sixel -p 2 "$work/dot.pbm" >/dev/null
done
end=$(date +%s%N)
startup_ms=$(awk -v t=$((end - start)) -v n=$runs 'BEGIN {printf "%.2f", t / n / 1e6}')

printf '%-10s %10s %14s\n' encoder bytes "ms/picture"
printf '%-10s %10d %14.2f\n' fenro "$ours_bytes" "$(awk -v ns="$ours_ns" 'BEGIN {print ns / 1e6}')"
printf '%-10s %10d %14s   (of which %s ms starting the process)\n' img2sixel "$theirs_bytes" \
  "$theirs_ms" "$startup_ms"
