#!/usr/bin/env bash
# Time of a Save through drive C: (create, 12288 bytes, flush, rename) against copying a
# 12288-byte file with cp followed by sync of that file.
#   bench/save_vs_cp.sh [path/to/fenro_bench]
set -euo pipefail
bench=${1:-build-ci/bench/fenro_bench}
runs=200
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
head -c 12288 /dev/urandom >"$dir/font.kdf"

start=$(date +%s%N)
for _ in $(seq "$runs"); do
  cp "$dir/font.kdf" "$dir/copy.kdf"
  sync "$dir/copy.kdf"
done
end=$(date +%s%N)
echo "cp + sync of a 12288-byte file: $(( (end - start) / runs / 1000 )) us per copy (processes included)"

if [ -x "$bench" ]; then
  "$bench" --benchmark_filter='BM_SaveThroughDrive|BM_PlainWriteFsync' --benchmark_min_time=1
else
  echo "no benchmark binary at $bench: run scripts/test first"
fi
