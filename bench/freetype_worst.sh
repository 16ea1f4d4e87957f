#!/usr/bin/env bash
# Peak memory and time of `fenro --convert` for the costliest fonts the FreeType reader takes
# within its caps, one of each format it reads: TrueType outlines of as many points and contours
# as an outline may have, TrueType references as many as an outline may have, a collection of as
# many faces as a file may hold (each a face of the first font), an OpenType bitmap font
# (fonttosfnt's) and a PCF font (bdftopcf's) of glyphs as large as the cap or the format lets
# them be, and a Windows FNT of 256 glyphs of 512 x 512 dots. The sfnt fonts have 65,535 glyphs
# and a character map of 1,048,576 characters, the most a font may name; every one of the 256
# codes has a glyph of the largest kind. Each run is cropped to the cell (--crop) so that it goes
# to its end. Prints the exit status, the seconds and the maximum resident set size in KiB, and
# the first words of the message; a run is held to 4 GiB of address space.
# Needs Debian's python3 with fontTools, fonttosfnt and bdftopcf.
# Usage: bench/freetype_worst.sh [path/to/fenro]   (default: build-ci/fenro)
set -euo pipefail
fenro=$(realpath "${1:-build-ci/fenro}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

/usr/bin/python3 - <<'PY'
import struct
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTCollection, TTFont
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphComponent

CP437 = [0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
         0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
         0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC]
CP437 += [ord(bytes([c]).decode("cp437")) if c != 0x7F else 0x2302 for c in range(32, 256)]
GLYPHS, CHARACTERS = 65535, 1 << 20


def squares(count, side, step):
    """count squares of side units, step units apart in rows of 64: 4 points a contour."""
    pen = TTGlyphPen(None)
    for i in range(count):
        x, y = (i % 64) * step, (i // 64) * step - 2
        pen.moveTo((x, y))
        pen.lineTo((x, y + side))
        pen.lineTo((x + side, y + side))
        pen.lineTo((x + side, y))
        pen.closePath()
    return pen.glyph()


def references(name, count):
    glyph = Glyph()
    glyph.numberOfContours = -1
    glyph.components = []
    for i in range(count):
        component = GlyphComponent()
        component.glyphName, component.flags = name, 0
        component.x, component.y = (i % 32) * 15, (i // 32) * 15
        glyph.components.append(component)
    glyph.xMin, glyph.yMin, glyph.xMax, glyph.yMax = 0, -2, 493, 467
    return glyph


def sfnt(path, wanted, rest=None):
    """65,535 glyphs: the 256 codes' glyphs as wanted(n) makes them, the rest one small square;
    every character of CP437 maps to its code's glyph, and the other characters, past U+FFFF, to
    the other glyphs, none in a run with the next."""
    builder = FontBuilder(16, isTTF=True)
    order = [".notdef"] + [f"c{n}" for n in range(256)] + [f"g{n}" for n in range(GLYPHS - 257)]
    builder.setupGlyphOrder(order)
    characters = {ch: f"c{code}" for code, ch in enumerate(CP437)}
    for i in range(CHARACTERS - 256):
        characters[0x10000 + 2 * i] = f"g{(i * 7) % (GLYPHS - 257)}"
    builder.setupCharacterMap(characters)
    small = squares(1, 8, 8)
    glyphs = {".notdef": small, **wanted, **{f"g{n}": rest or small for n in range(GLYPHS - 257)}}
    builder.setupGlyf(glyphs)
    builder.setupHorizontalMetrics({name: (16, 0) for name in order})
    builder.setupHorizontalHeader(ascent=14, descent=-2)
    builder.setupNameTable({"familyName": "Worst", "styleName": "Regular"})
    builder.setupOS2()
    builder.setupPost(keepGlyphNames=False)
    builder.font.recalcBBoxes = False  # maxp's 16-bit sums cannot hold the references' points
    maxp = builder.font["maxp"]
    maxp.maxPoints, maxp.maxContours = 8192, 2048
    maxp.maxCompositePoints, maxp.maxCompositeContours = 8192, 2048
    maxp.maxComponentElements, maxp.maxComponentDepth = 1024, 1
    builder.save(path)


# 2,048 contours of 4 points, 8,192 points, over 512 x 256 dots.
outline = squares(2048, 4, 8)
sfnt("outlines.ttf", {f"c{n}": outline for n in range(256)})
# 1,024 references to a glyph of 8 points in 2 contours (8,192 points and 2,048 contours in
# all), over 493 x 469 dots.
sfnt("references.ttf", {"c0": squares(2, 4, 8),
                        **{f"c{n}": references("c0", 1024) for n in range(1, 256)}})
# Every glyph a square of 512 x 512 dots, the largest a glyph may be.
square = squares(1, 512, 8)
sfnt("squares.ttf", {f"c{n}": square for n in range(256)}, square)
font = TTFont("outlines.ttf")
collection = TTCollection()
collection.fonts = [font] * 256
collection.save("faces.ttc")

# BDF fonts of the 256 codes' glyphs as large as the format or the cap lets them be (255 x 255
# dots in a strike, 512 x 512 in a PCF), each dot set, and 55,551 more glyphs of one dot at the
# characters from U+2700 to U+FFFF (bdftopcf takes no encoding past them).
def bdf(path, side, more):
    with open(path, "w") as f:
        f.write(f"STARTFONT 2.1\nFONT worst\nSIZE 16 72 72\nFONTBOUNDINGBOX {side} {side} 0 0\n"
                "STARTPROPERTIES 4\nFONT_ASCENT 14\nFONT_DESCENT 2\n"
                "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\n"
                f"CHARS {256 + more}\n")
        row = "F" * ((side + 7) // 8 * 2) + "\n"
        for code, ch in enumerate(CP437):
            f.write(f"STARTCHAR c{code}\nENCODING {ch}\nSWIDTH 500 0\nDWIDTH {side} 0\n"
                    f"BBX {side} {side} 0 0\nBITMAP\n" + row * side + "ENDCHAR\n")
        for n in range(more):
            f.write(f"STARTCHAR g{n}\nENCODING {0x2700 + n}\nSWIDTH 500 0\nDWIDTH 1 0\n"
                    "BBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n")
        f.write("ENDFONT\n")


bdf("strike.bdf", 255, 0x10000 - 0x2700 - 1)
bdf("pcf.bdf", 512, 0x10000 - 0x2700 - 1)

# A Windows 3.0 FNT of 256 glyphs of 512 x 512 dots: the header, the table of widths and
# offsets (one entry more than glyphs), the bitmaps column by column of 8 dots.
side, count = 512, 256
header_size, table = 148, 6 * (count + 1)
bitmap = b"\xff" * ((side + 7) // 8 * side)
bits_at = header_size + table
size = bits_at + count * len(bitmap)
header = struct.pack("<HI60sHHHHHHHBBBHBHHBHHBBBBHIIIIBIHHHI16s", 0x300, size, b"worst", 0, 16, 96,
                     96, 14, 0, 0, 0, 0, 0, 400, 0, 0, side, 0, side, side, 0, 255, 0, 32,
                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, b"")
assert len(header) == header_size, len(header)
entries = b"".join(struct.pack("<HI", side, bits_at + i * len(bitmap)) for i in range(count))
with open("worst.fnt", "wb") as f:
    f.write(header + entries + struct.pack("<HI", 0, 0) + bitmap * count)
PY
fonttosfnt -b -c -g 2 -m 2 -o strike.otb strike.bdf
bdftopcf -o worst.pcf pcf.bdf

run() {
  local label=$1
  shift
  local status=0
  (ulimit -v 4194304 && /usr/bin/time -f '%e %M' -o usage "$fenro" "$@" >/dev/null 2>err) ||
    status=$?
  read -r seconds kib < <(tail -n 1 usage)
  printf '%-44s status %d  %6s s  %9s KiB  %s\n' "$label" "$status" "$seconds" "$kib" \
    "$(head -c 70 err | tr '\n' ' ')"
}
printf 'inputs: %s\n' "$(ls -l --block-size=K outlines.ttf squares.ttf references.ttf faces.ttc strike.otb \
  worst.pcf worst.fnt | awk '{printf "%s %s, ", $9, $5}')"
run "TTF, 256 outlines of 8,192 points" --convert outlines.ttf out.kdf --crop
run "TTF, 65,535 squares of 512 x 512 dots" --convert squares.ttf out.kdf --crop
run "TTF, 256 outlines of 1,024 references" --convert references.ttf out.kdf --crop
run "TTC, 256 faces of the first" --convert faces.ttc out.kdf --crop --from ttf
run "OTB, 256 glyphs of 255 x 255 dots" --convert strike.otb out.kdf --crop
run "PCF, 256 glyphs of 512 x 512 dots" --convert worst.pcf out.kdf --crop
run "FNT, 256 glyphs of 512 x 512 dots" --convert worst.fnt out.kdf --crop --from fon
