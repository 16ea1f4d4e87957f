#!/usr/bin/env bash
# Drive C: listings of large folders beside `ls -f` of the same folders, in one run: the time of
# one listing as the file picker makes it (folders with "*", then "*.KD?", until 200 names are
# held) and of `ls -f`, their ratio, the listing's cost per entry (beyond that of listing an empty
# folder: the start of a process) and both peak memories.
#   bench/dos_listing_scale.sh [BUILD_DIR]     (default build; fenro_dos_list must be built)
# The folders are made once under $FENRO_BENCH_DIR (default /tmp/fenro-listing-scale) and kept
# for later runs; remove it to free the space. "changed" is the 100 k folder with an entry made
# and removed half a second before each run, so it was changed in the last 2 s.
set -euo pipefail
build=${1:-build}
list=$(realpath "$build/bench/fenro_dos_list")
root=${FENRO_BENCH_DIR:-/tmp/fenro-listing-scale}
mkdir -p "$root"
for spec in 10k:10000:mixed 100k:100000:mixed 1m:1000000:mixed bare100k:100000:bare; do
  IFS=: read -r name count kind <<<"$spec"
  [[ -d $root/$name ]] || "$list" make "$root/$name" "$count" "$kind"
done

mkdir -p "$root/empty"
now_ns() { date +%s%N; }
# "changed": an entry made and removed, and the folder's mtime set half a second back, as if that
# were done then (no sleep, which would let the processor slow down before the run).
touch_if_changed() {
  if [[ $1 == changed ]]; then
    : >"$root/100k/.touch" && rm "$root/100k/.touch" && touch -m -d '-0.5 seconds' "$root/100k"
  fi
}

# once CASE COMMAND...: the wall time of one run, in ns.
once() {
  local case=$1 start end
  shift
  touch_if_changed "$case"
  start=$(now_ns)
  "$@" >/dev/null
  end=$(now_ns)
  echo $((end - start))
}
# best_pair TIMES CASE FOLDER: the shortest times of `ls -f` and of the listing, run in turns so
# that a busy moment of the machine weighs on both alike.
best_pair() {
  local times=$1 case=$2 folder=$3 i l f best_l=0 best_f=0
  for ((i = 0; i < times; i++)); do
    l=$(once "$case" ls -f "$root/$folder")
    f=$(once "$case" "$list" list "$root" "$folder")
    if ((i == 0 || l < best_l)); then best_l=$l; fi
    if ((i == 0 || f < best_f)); then best_f=$f; fi
  done
  echo "$best_l $best_f"
}
peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

read -r _ empty_ns <<<"$(best_pair 7 empty empty)"
printf '%-9s %9s %9s %7s %10s %9s %9s\n' folder "ls -f ms" "fenro ms" ratio "us/entry" "ls KiB" "fenro KiB"
for case in 10k 100k 1m bare100k changed; do
  folder=$case
  [[ $case == changed ]] && folder=100k
  entries=$(find "$root/$folder" -mindepth 1 -maxdepth 1 | wc -l)
  times=9
  [[ $case == 1m ]] && times=5
  [[ $case == changed ]] && times=5
  read -r ls_ns fenro_ns <<<"$(best_pair "$times" "$case" "$folder")"
  ls_kib=$(peak_kib ls -f "$root/$folder")
  touch_if_changed "$case"
  fenro_kib=$(peak_kib "$list" list "$root" "$folder")
  awk -v c="$case" -v l="$ls_ns" -v f="$fenro_ns" -v n="$entries" -v lk="$ls_kib" -v fk="$fenro_kib" \
    -v e="$empty_ns" \
    'BEGIN { printf "%-9s %9.1f %9.1f %7.2f %10.3f %9d %9d\n", c, l / 1e6, f / 1e6, f / l, (f - e) / 1e3 / n, lk, fk }'
done
