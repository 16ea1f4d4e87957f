#!/usr/bin/env bash
# Peak memory of `fenro --convert` (and of loading a key script) for the most hostile inputs:
# fonts that claim millions of glyphs in a few kilobytes, a gzip bomb, files of 100 MB to 40 GiB
# (sparse), an endless device as key script, and the largest fonts the caps let through. Prints
# the exit status, the maximum resident set size in KiB and the first words of the message of
# each; a run is held to 4 GiB of address space so a blow-up ends there.
# Usage: bench/convert_memory.sh [path/to/fenro]   (default: build/fenro)
set -euo pipefail
fenro=$(realpath "${1:-build/fenro}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 - <<'PY'
import gzip, struct
def psf2(count, width, height, fill=b'\x80'):
    size = height * ((width + 7) // 8)
    head = struct.pack('<4sIIIIIII', b'\x72\xb5\x4a\x86', 0, 32, 0, count, size, height, width)
    return head + fill * (size * count)
open('tiny.psf', 'wb').write(gzip.compress(psf2(3_500_000, 1, 1), 9))
open('bomb.psf.gz', 'wb').write(gzip.compress(psf2((64 << 20) - 64, 1, 1), 9))
with open('big.bdf', 'w') as f:
    f.write('STARTFONT 2.1\nSTARTPROPERTIES 1\nFONT_ASCENT 1\nENDPROPERTIES\n')
    glyph = 'STARTCHAR a\nENCODING 65\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n'
    f.write(glyph * (100_000_000 // len(glyph)) + 'ENDFONT\n')
open('at_caps.psf', 'wb').write(psf2(262_000, 16, 128, b'\xaa'))
PY
printf 'STARTFONT 2.1\n' >huge.bdf
truncate -s 40G huge.bdf
truncate -s 2G two.kdf
truncate -s 40G huge.kdf
mkdir root

run() {
  local label=$1
  shift
  local status=0
  (ulimit -v 4194304 && /usr/bin/time -f %M -o rss "$fenro" "$@" >/dev/null 2>err) || status=$?
  printf '%-34s status %3d  %9s KiB  %s\n' "$label" "$status" "$(tail -n 1 rss)" \
    "$(head -c 90 err | tr '\n' ' ')"
}
run "PSF2, 3.5 M glyphs in 3.5 KB" --convert tiny.psf out.kdf
run "gzip bomb .psf.gz, 64 KB" --convert bomb.psf.gz out.kdf
run "BDF of 100 MB" --convert big.bdf out.kdf
run "BDF of 40 GiB" --convert huge.bdf out.kdf
run "KDF of 2 GiB" --convert two.kdf out.psf
run "KDF of 40 GiB" --convert huge.kdf out.psf
run "PSF2 at the caps, 64 MiB" --convert at_caps.psf out.kdf --crop
run "--keys /dev/zero" --keys /dev/zero --root root
if [[ -r /usr/share/unifont/unifont.hex ]]; then
  run "GNU Unifont .hex" --convert /usr/share/unifont/unifont.hex out.kdf
fi
