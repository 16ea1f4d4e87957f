#!/usr/bin/env bash
# The cost of a Save into folders of 0, 100,000 and 1,000,000 other entries, and its ratio to the
# empty folder's: the host folder's own steps (as --convert writes its output) and the whole Save
# through drive C:. Each is the median of several runs, taken in turns so a busy disk weighs on
# all sizes alike; real time is mostly the two fsyncs, CPU time (the process's, the kernel's share
# included) the part the folder's size could change.
#   bench/save_scale.sh [BUILD_DIR]     (default build-ci; fenro_bench must be built)
# The folders are made once under $FENRO_SAVE_BENCH_DIR (default /tmp/fenro-save-scale) and kept
# for later runs; remove it to free the space.
set -euo pipefail
build=${1:-build-ci}
bench=$(realpath "$build/bench/fenro_bench")
root=${FENRO_SAVE_BENCH_DIR:-/tmp/fenro-save-scale}
for count in 0 100000 1000000; do
  dir=$root/d$count
  [[ -d $dir ]] && continue
  mkdir -p "$dir.part"
  python3 - "$dir.part" "$count" <<'PY'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    os.close(os.open(os.path.join(folder, "f%07d" % i), os.O_CREAT | os.O_WRONLY, 0o644))
PY
  mv "$dir.part" "$dir"
done
sync

out=$(mktemp)
trap 'rm -f "$out"' EXIT
for round in 1 2 3; do
  FENRO_SAVE_BENCH_DIR=$root "$bench" --benchmark_filter='InFolder' --benchmark_repetitions=5 \
    --benchmark_format=json >"$out.$round"
done
python3 - "$out".1 "$out".2 "$out".3 <<'PY'
import json, statistics, sys
times = {}
for path in sys.argv[1:]:
    for run in json.load(open(path))["benchmarks"]:
        if run.get("run_type") != "iteration":
            continue
        name, size = run["run_name"].split("/")[:2]
        times.setdefault((name, int(size)), []).append((run["real_time"], run["cpu_time"]))
for name in ("BM_SaveInFolder", "BM_SaveThroughDriveInFolder"):
    base = None
    for size in (0, 100000, 1000000):
        real = statistics.median(t[0] for t in times[(name, size)])
        cpu = statistics.median(t[1] for t in times[(name, size)])
        if base is None:
            base = (real, cpu)
        print(f"{name:28} {size:>8} entries: {real:8.0f} us real ({real / base[0]:.2f}x), "
              f"{cpu:6.0f} us CPU ({cpu / base[1]:.2f}x)")
PY
rm -f "$out".1 "$out".2 "$out".3
