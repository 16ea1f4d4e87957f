#!/usr/bin/env bash
# The small-font figures beside the field's tools, in one run, on tmpfs (no disk flushes on either
# side), each work as a whole process:
#   a BDF of 256 glyphs of 24 x 16 dots to PSF           against bdftopcf to PCF
#   a .hex of 256 glyphs (8 x 16) to OTB                  against hex2otf format=bitmap
#   the same .hex to TrueType                             against hex2otf format=truetype
#   fenro --version                                       against nano --version
#   the bytes of the OTB of a random 24 x 16 font         against fonttosfnt's from the same BDF
#   peak memory, GNU Unifont's BDF (57,000 glyphs) to PSF against bdftopcf to PCF
# The timed commands run under hyperfine in rounds; each round runs every command in turn, so
# the tools alternate and meet the same machine. A figure is the median over all rounds' runs.
# The fonts are random, made afresh each run; Unifont's BDF is made from xfonts-unifont's PCF.
#   bench/start_vs_peers.sh [path/to/fenro]     (ROUNDS, RUNS and TMPFS may be set)
set -euo pipefail
fenro=$(realpath "${1:-build-ci/fenro}")
rounds=${ROUNDS:-10}
runs=${RUNS:-100}
tmpfs=${TMPFS:-/dev/shm}
if [ "$(stat -f -c %T "$tmpfs")" != tmpfs ]; then
  echo "$tmpfs is not a tmpfs; give one as TMPFS=DIR" >&2
  exit 1
fi
for tool in hyperfine bdftopcf hex2otf fonttosfnt nano python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-deps)" >&2; exit 1; }
done
dir=$(mktemp -d -p "$tmpfs")
trap 'rm -rf "$dir"' EXIT
cd "$dir"

head -c 12288 /dev/urandom >font.kdf
"$fenro" --convert font.kdf font.bdf
# hex2otf takes glyphs 8 or 16 dots wide; 8 x 16 is the console's cell.
"$fenro" --convert font.kdf font.hex --size 8x16 --crop 2>/dev/null

for round in $(seq "$rounds"); do
  hyperfine --shell=none --style none --warmup 5 --runs "$runs" --export-json "round$round.json" \
    -n "fenro bdf>psf" "$fenro --convert font.bdf out.psf" \
    -n "bdftopcf" "bdftopcf -o peer.pcf font.bdf" \
    -n "fenro hex>otb" "$fenro --convert font.hex out.otb" \
    -n "hex2otf bitmap" "hex2otf hex=font.hex out=peer.otb format=bitmap" \
    -n "fenro hex>ttf" "$fenro --convert font.hex out.ttf" \
    -n "hex2otf truetype" "hex2otf hex=font.hex out=peer.ttf format=truetype" \
    -n "fenro --version" "$fenro --version" \
    -n "nano --version" "nano --version" >/dev/null 2>hyperfine.log || { cat hyperfine.log >&2; exit 1; }
done

"$fenro" --convert font.bdf random.otb
fonttosfnt -o peer_random.otb font.bdf

# Peak resident memory in KiB, the least of a few alternated runs of each.
unifont_pcf=/usr/share/fonts/X11/misc/unifont.pcf.gz
memory_fenro=
memory_peer=
if [ -r "$unifont_pcf" ] && command -v pcf2bdf >/dev/null; then
  gzip -dc "$unifont_pcf" >unifont.pcf
  pcf2bdf -o unifont.bdf unifont.pcf
  for _ in 1 2 3; do
    /usr/bin/time -f %M -a -o memory_fenro "$fenro" --convert unifont.bdf unifont.psf 2>/dev/null
    /usr/bin/time -f %M -a -o memory_peer bdftopcf -o unifont_peer.pcf unifont.bdf
  done
  memory_fenro=$(sort -n memory_fenro | head -n 1)
  memory_peer=$(sort -n memory_peer | head -n 1)
fi

python3 - "$(stat -c %s random.otb)" "$(stat -c %s peer_random.otb)" "$memory_fenro" \
  "$memory_peer" round*.json <<'PY'
import json, statistics, sys
otb, peer_otb, memory, peer_memory = sys.argv[1:5]
times = {}
for name in sys.argv[5:]:
    for result in json.load(open(name))["results"]:
        times.setdefault(result["command"], []).extend(result["times"])
median = {command: statistics.median(values) * 1000 for command, values in times.items()}
rows = [
    ("BDF of 256 glyphs (24 x 16) -> PSF", "fenro bdf>psf", "bdftopcf -> PCF", "bdftopcf"),
    (".hex of 256 glyphs (8 x 16) -> OTB", "fenro hex>otb", "hex2otf format=bitmap", "hex2otf bitmap"),
    (".hex -> TTF", "fenro hex>ttf", "hex2otf format=truetype", "hex2otf truetype"),
    ("fenro --version", "fenro --version", "nano --version", "nano --version"),
]
runs = len(next(iter(times.values())))
print(f"median of {runs} runs each, alternated in rounds, on tmpfs")
print(f"{'work':38} {'fenro':>12} {'peer':>32} {'ratio':>6}")
for work, ours, peer_name, peer in rows:
    print(f"{work:38} {median[ours]:9.3f} ms {peer_name + ' ' + format(median[peer], '.3f'):>29} ms"
          f" {median[ours] / median[peer]:6.2f}")
print(f"{'OTB of a random 24 x 16 font':38} {int(otb):10,} B {'fonttosfnt ' + format(int(peer_otb), ','):>30} B"
      f" {int(otb) / int(peer_otb):6.2f}")
if memory:
    print(f"{'peak memory, Unifont BDF -> PSF':38} {int(memory) / 1024:9.1f} MB"
          f" {'bdftopcf ' + format(int(peer_memory) / 1024, '.1f'):>29} MB"
          f" {int(memory) / int(peer_memory):6.2f}")
else:
    print("peak memory: needs xfonts-unifont and pcf2bdf")
PY
