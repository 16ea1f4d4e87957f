#!/usr/bin/env bash
# End to end, a user's round trip: an 8 x 16 console font converted to a font file, one dot of
# "A" set in the editor in the terminal, then written back as an 8 x 16 PSF. Every character the
# console font and code page 437 share keeps its glyph, but for "A", which differs by that dot;
# psfgettable (kbd) reads both fonts' Unicode tables.
#   FENRO=path/to/fenro tests/e2e/convert_round_trip.sh
source "$(dirname "$0")/lib.sh"

console=/usr/share/consolefonts/Lat15-VGA16.psf.gz
echo "== convert_round_trip"
[ -r "$console" ] || fail "$console is missing (Debian's console-setup)"
mkdir -p "$E2E_DIR/root"
check "the console font converts to a font file" \
  "$FENRO" --convert "$console" "$E2E_DIR/root/font.kdf"
cp "$E2E_DIR/root/font.kdf" "$E2E_DIR/converted.kdf"

# Load the font, step through the table from code 1 to "A" (65), set the grid's top-left dot.
rights=$(printf '<Right>%.0s' $(seq 64))
start_shell
run_fenro --root "$E2E_DIR/root"
check "title screen" wait_for_text "Press Any Key to Continue"
send_script "<Enter>font.kdf<Enter>$rights<Tab><Space>"
check "editing A" wait_for_text "Char [ A ] Ascii [ 65]"
send_script "qyy<Enter>"
expect_restored_terminal 0
check "the saved font differs from the converted one in one byte" \
  test "$(cmp -l "$E2E_DIR/converted.kdf" "$E2E_DIR/root/font.kdf" | wc -l)" = 1

check "the edited font converts back to an 8 x 16 PSF" \
  "$FENRO" --convert "$E2E_DIR/root/font.kdf" "$E2E_DIR/back.psf" --size 8x16
gunzip -c "$console" >"$E2E_DIR/source.psf"
psfgettable "$E2E_DIR/source.psf" >"$E2E_DIR/source.table"
psfgettable "$E2E_DIR/back.psf" >"$E2E_DIR/back.table"

/usr/bin/python3 - "$E2E_DIR" <<'PY' || fail "the PSF written back differs from the console font"
import sys

work = sys.argv[1]


def psf(name):
    data = open(f"{work}/{name}.psf", "rb").read()
    if data[:2] == b"\x36\x04":
        start, size, height, width = 4, data[3], data[3], 8
    else:
        word = lambda i: int.from_bytes(data[i:i + 4], "little")
        start, size, height, width = word(8), word(20), word(24), word(28)
    glyphs = {}
    for line in open(f"{work}/{name}.table"):
        if line.startswith("0x"):
            index, *points = line.split()
            for point in points:
                if point.startswith("U+"):
                    cut = start + int(index, 16) * size
                    glyphs.setdefault(int(point[2:], 16), data[cut:cut + size])
    return (width, height), glyphs


source_size, source = psf("source")
back_size, back = psf("back")
if back_size != (8, 16) or source_size != (8, 16):
    sys.exit(f"sizes {source_size} and {back_size}")
shared = sorted(set(source) & set(back))
changed = [ch for ch in shared if source[ch] != back[ch]]
edited = bytearray(source[0x41])
edited[0] |= 0x80
if changed != [0x41] or back[0x41] != bytes(edited):
    sys.exit(f"changed: {[hex(ch) for ch in changed[:8]]}")
print(f"  ok: {len(shared)} characters shared, only U+0041 changed, by its top-left dot")
PY
echo "PASS: convert_round_trip"
