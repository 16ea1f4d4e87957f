#!/usr/bin/python3
"""Checks the fonts that `fenro --convert` writes and reads with the field's own tools.

  field_tools.py FENRO [GROUP...]

Runs the groups named (formats, console, sfnt, cells, bounds, chromium, pcf, fon, terminus), or
all of them; ctest runs each group as a test of its own.

- BDF: bdftopcf takes it without a word; FreeType loads the BDF and the PCF, and every glyph's
  bitmap, advance and encoding are the KDF's.
- PSF2: bdf2psf builds a PSF from the exported BDF whose glyphs are those of FENRO's PSF;
  psfgettable reads FENRO's Unicode table back as the code page says.
- .hex: hex2bdf turns it into a BDF that FreeType shows with the KDF's glyphs, and unihex2png
  draws the KDF's dots.
- Import: every console font under /usr/share/consolefonts converts, through the code page of
  its character set, with the glyphs psfgettable and the font's own bitmaps show, a code left
  blank only where the font has no glyph for its character, or is refused as larger than the
  cell; a table per font family says how it went. The first of each family, written back as
  PSF with its code page, carries the page's table (psfgettable) and the source's glyphs. Each
  that converts is also written as TrueType at its own size under its code page, which
  ots-sanitize passes and FreeType draws.
- Round trips: KDF -> each writable format -> KDF gives the same bytes, for a table of fonts,
  under code page 437, none, CP850 (whose pictures of 14h and 15h are characters of its own too)
  and KOI8-R (whose control codes have no character): PSF and BDF keep those codes' glyphs at
  their places; a .hex, which names glyphs by character alone, gives them back blank (or, for a
  character two codes share, with the glyph of the code that stands for it).
- TrueType and OpenType bitmap: fontTools loads and dumps every table, ots-sanitize passes the
  TrueType font, FreeType renders both (the TrueType one at 16 pixels, monochrome) with the KDF's
  dots, whole and at 8 x 16, under CP437, none and KOI8-R (whose cmap maps U+0430 to the glyph
  of code C1h); Chromium draws the TrueType font as a web font pixel for pixel as the PNG
  specimen draws the glyphs.
- The FreeType reader bounded: a TrueType font of 65,535 glyphs of 512 x 512 dots converts
  within 1 GiB (only the codes' glyphs are drawn), a glyph past the size cap at a character no
  code wants is not drawn, and a PCF glyph's size is known from its metrics; outlines of too many
  points or contours, references nested too deep and collections of too many faces are refused.
- Every cell from 1 x 1 to 24 x 16, for the blank, full and random fonts, as TrueType and
  OpenType bitmap: fontTools reads and compiles every table, ots-sanitize passes the TrueType
  font, and FreeType draws the dots.
- FreeType's formats: every PCF font of the X server converts as the BDF pcf2bdf makes of it
  does (two readers that share nothing), keeping its cell; the Windows FON fonts convert with the
  glyphs FreeType shows, each in the code page of its own charset (courer.fon's 204 is CP1251,
  whose A lands on CP866's code of it under --codepage cp866); Terminus's OpenType bitmap strikes
  convert as its PCF fonts do.

The code pages' tables come from Python's own codecs, or where Python has none from the iconv
command one byte at a time; DOS pages show the PC's pictures at 01h-1Fh and 7Fh.

Runs with Debian's python3 (python3-freetype, python3-pil), whatever python3 is first on PATH.
"""

import functools
import gzip
import io
import os
import random
import re
import subprocess
import sys
import tempfile

import freetype
from PIL import Image

FENRO = os.path.abspath(sys.argv[1])
CONSOLE_FONTS = "/usr/share/consolefonts"
X_FONTS = "/usr/share/fonts/X11/misc"
WINDOWS_FONTS = "/usr/share/wine/fonts"
TERMINUS_OTB = "/usr/share/fonts/opentype/terminus"
FAILURES = []

# Code page 437 as the editor's table shows it: the pictures for 01h-1Fh and 7Fh, the rest as
# Python's own codec has them.
PICTURES = [
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
]
CP437 = [PICTURES[c] if c < 32 else 0x2302 if c == 0x7F else ord(bytes([c]).decode("cp437"))
         for c in range(256)]

# The DOS pages among those the tests use: their control codes show the pictures.
DOS_PAGES = {"cp437", "cp737", "cp850", "cp852", "cp855", "cp866", "cp869"}
# Python's names for the pages it has a codec for.
PYTHON_CODECS = {"iso-8859-%d" % n: "iso8859_%d" % n for n in range(1, 17)}
PYTHON_CODECS.update({"koi8-r": "koi8_r", "koi8-u": "koi8_u", "pt154": "ptcp154",
                      "tis-620": "tis_620"})
PAGE_TABLES = {}


def iconv_character(name, code):
    result = subprocess.run(["iconv", "-f", name, "-t", "UTF-32BE"], input=bytes([code]),
                            capture_output=True)
    if result.returncode != 0 or len(result.stdout) != 4:
        return None
    return int.from_bytes(result.stdout, "big")


# A code page's 256 characters, None where it has none: control codes of a page that is not a
# DOS one, and codes the page leaves undefined.
def page_table(page):
    page = page.lower()
    if page not in PAGE_TABLES:
        if page == "cp437":
            PAGE_TABLES[page] = CP437
            return CP437
        dos = page in DOS_PAGES
        table = []
        for code in range(256):
            try:
                ch = ord(bytes([code]).decode(PYTHON_CODECS.get(page, page)))
            except LookupError:
                ch = iconv_character(page, code)
            except UnicodeDecodeError:
                ch = None
            if dos and (0 < code < 32 or code == 0x7F):
                ch = CP437[code]
            elif not dos and ch is not None and (ch < 0x20 or 0x7F <= ch <= 0x9F):
                ch = None
            table.append(ch)
        PAGE_TABLES[page] = table
    return PAGE_TABLES[page]


def character(code, page):
    return code if page == "none" else page_table(page)[code]


# Whether a format that names each character once names code's glyph by its character: the
# page's own character comes before a control code's picture of it, then the lowest code. Kept,
# as every check asks it of every code of every font.
@functools.cache
def named(code, page):
    ch = character(code, page)
    if ch is None:
        return False
    codes = [c for c in range(256) if character(c, page) == ch]
    own = [c for c in codes if not (page in DOS_PAGES and (0 < c < 32 or c == 0x7F))]
    return code == (own or codes)[0]


# As many workers as the processors this run may use (a CI runner's share, not the host's).
def worker_pool():
    from concurrent.futures import ProcessPoolExecutor
    return ProcessPoolExecutor(max_workers=len(os.sched_getaffinity(0)))


def fail(message):
    FAILURES.append(message)
    print("FAIL:", message)


def fenro(*args):
    return subprocess.run([FENRO, *args], capture_output=True, text=True)


def convert(source, target, *options):
    result = fenro("--convert", source, target, *options)
    if result.returncode != 0:
        fail(f"fenro --convert {source} {target} {' '.join(options)}: "
             f"status {result.returncode}: {result.stderr.strip()}")
    return result


# A glyph is a tuple of its 16 rows on the cell, each a number with bit 23 the leftmost column.
# A KDF glyph is read from the file's band layout.
def kdf_dots(font, code):
    rows = []
    for row in range(16):
        band = font[48 * code + 24 * (row % 2):48 * code + 24 * (row % 2) + 24]
        mask = 0x80 >> (row // 2)
        value = 0
        for byte in band:
            value = value << 1 | (1 if byte & mask else 0)
        rows.append(value)
    return tuple(rows)


# Dots given as (row, column) pairs, as a glyph on the cell; none may lie outside it.
def cell_of(dots):
    rows = [0] * 16
    for row, column in dots:
        if not (0 <= row < 16 and 0 <= column < 24):
            return None
        rows[row] |= 1 << (23 - column)
    return tuple(rows)


def make_font(kind, rng):
    font = bytearray(12288)
    for code in range(256):
        for row in range(16):
            for column in range(24):
                if kind == "all set":
                    on = True
                elif kind == "edge dots":
                    on = row in (0, 15) or column in (0, 23)
                elif kind == "random":
                    on = rng.random() < 0.5
                elif kind == "scattered":
                    # A small patch a glyph, each somewhere else in the cell (some cut off by
                    # its edges), so an OpenType bitmap font keeps each glyph cut to its ink.
                    top, left = code % 16, code * 7 % 24
                    on = (top <= row < top + 1 + code % 3 and left <= column < left + 1 + code % 5
                          and (row + column + code) % 3 != 0)
                else:
                    on = False
                if on:
                    font[48 * code + column + 24 * (row % 2)] |= 0x80 >> (row // 2)
    return bytes(font)


FONTS = ["all blank", "all set", "edge dots", "random", "scattered"]
WRITABLE = ["kdf", "psf", "psfu", "psf.gz", "bdf", "hex"]


# The font as the formats that name glyphs by character give it back: each code takes the glyph
# of the code that stands for its character, and a code without a character comes back blank.
def kept_font(font, page):
    if page == "none":
        return font
    kept = bytearray(len(font))
    for code in range(256):
        ch = character(code, page)
        if ch is not None:
            by = next(c for c in range(256) if character(c, page) == ch and named(c, page))
            kept[48 * code:48 * code + 48] = font[48 * by:48 * by + 48]
    return bytes(kept)


def check_round_trips(work, fonts):
    for kind, font in fonts.items():
        source = os.path.join(work, "source.kdf")
        with open(source, "wb") as f:
            f.write(font)
        for page in ("cp437", "none", "cp850", "koi8-r"):
            kept = kept_font(font, page)
            for fmt in WRITABLE:
                middle = os.path.join(work, "middle." + fmt)
                back = os.path.join(work, "back.kdf")
                convert(source, middle, "--codepage", page)
                convert(middle, back, "--codepage", page)
                with open(back, "rb") as f:
                    if f.read() != (kept if fmt == "hex" else font):
                        fail(f"round trip of '{kind}' through {fmt} ({page}) changed the font")
        png = os.path.join(work, "sheet.png")
        convert(source, png)
        with Image.open(png) as image:
            image.load()


# FreeType's view of every code, against the KDF: one charmap entry a code, the advance of the
# cell, and the bitmap placed by its offsets on the baseline.
def check_freetype(path, font, page, what, unicode=None, width=24, height=16):
    face = freetype.Face(path)
    if face.num_fixed_sizes:
        face.select_size(0)
    else:
        face.set_pixel_sizes(0, height)
    ascent = height - (height + 4) // 8  # an eighth of the cell below the baseline
    if face.charmaps:
        face.set_charmap(face.charmaps[0])
    # get_chars ends with (0, 0), which is no character.
    encodings = {code for code, index in face.get_chars() if index}
    codes = [code for code in range(256) if page == "none" or named(code, page)]
    expected = {character(code, page) for code in codes}
    if encodings != expected:
        fail(f"{what}: FreeType lists other encodings, lacking {sorted(expected - encodings)[:8]}"
             f" and adding {sorted(encodings - expected)[:8]}")
        return
    charmap = face.charmap.encoding_name
    if unicode is None:
        unicode = page != "none"
    if charmap != ("FT_ENCODING_UNICODE" if unicode else "FT_ENCODING_NONE"):
        fail(f"{what}: FreeType's charmap is {charmap}")
    wrong = []
    for code in codes:
        face.load_char(character(code, page),
                       freetype.FT_LOAD_RENDER | freetype.FT_LOAD_TARGET_MONO)
        glyph = face.glyph
        bitmap = glyph.bitmap
        buffer, pitch = bitmap.buffer, bitmap.pitch
        dots = cell_of((ascent - glyph.bitmap_top + y, glyph.bitmap_left + x)
                       for y in range(bitmap.rows) for x in range(bitmap.width)
                       if buffer[y * pitch + x // 8] & (0x80 >> (x % 8)))
        if glyph.advance.x != width * 64 or dots != kdf_dots(font, code):
            wrong.append(code)
    if wrong:
        fail(f"{what}: FreeType shows other glyphs or advances for codes {wrong[:8]}")


def check_bdf(work, font):
    source = os.path.join(work, "tools.kdf")
    with open(source, "wb") as f:
        f.write(font)
    for page in ("cp437", "none", "koi8-r", "iso-8859-2"):
        bdf = os.path.join(work, f"font-{page}.bdf")
        pcf = os.path.join(work, f"font-{page}.pcf")
        convert(source, bdf, "--codepage", page, "--family", "Check Font")
        result = subprocess.run(["bdftopcf", "-o", pcf, bdf], capture_output=True, text=True)
        if result.returncode != 0 or result.stdout or result.stderr:
            fail(f"bdftopcf on the {page} BDF: status {result.returncode}: "
                 f"{(result.stdout + result.stderr).strip()}")
        check_freetype(bdf, font, page, f"BDF ({page})")
        check_freetype(pcf, font, page, f"PCF ({page})")


# A PSF font's glyphs as sets of dots and its table as lists of code points, read here without
# FENRO; psfgettable supplies the table.
def read_psf(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    if data[:2] == b"\x36\x04":
        count = 512 if data[2] & 1 else 256
        height, width, start, size, table = data[3], 8, 4, data[3], bool(data[2] & 6)
    else:
        assert data[:4] == b"\x72\xb5\x4a\x86", path
        word = lambda i: int.from_bytes(data[i:i + 4], "little")
        start, table, count, size, height, width = (word(8), word(12) & 1, word(16), word(20),
                                                     word(24), word(28))
    row_bytes = (width + 7) // 8

    # Glyph i top-left on the cell, as the cell's 16 rows (None when it does not fit).
    def glyph(i):
        if width > 24 or height > 16:
            return None
        bits = data[start + i * size:start + (i + 1) * size]
        rows = [int.from_bytes(bits[y * row_bytes:(y + 1) * row_bytes], "big")
                >> (8 * row_bytes - width) << (24 - width) for y in range(height)]
        return tuple(rows + [0] * (16 - height))

    glyphs = [glyph(i) for i in range(count)]
    return {"width": width, "height": height, "glyphs": glyphs, "table": table, "data": data}


def psfgettable(work, data):
    plain = os.path.join(work, "plain.psf")
    with open(plain, "wb") as f:
        f.write(data)
    out = subprocess.run(["psfgettable", plain], capture_output=True, text=True, check=True)
    table = {}
    for line in out.stdout.splitlines():
        if line.startswith("0x"):
            index, *points = line.split()
            table[int(index, 16)] = [int(p[2:], 16) for p in points if p.startswith("U+")]
    return table


# The glyph fenro takes for a code of a font with a Unicode table: the glyph at the code's place
# when it names the code's character, or when it names nothing and the code has no character of
# its own (none, or one another code stands for); else the first glyph naming the character; else
# the glyph at the place if it names nothing. A code without a character takes its place's glyph.
def placed_index(code, page, table, by_char, count):
    held = code if code < count else None
    names = table.get(code, []) if held is not None else []
    ch = character(code, page)
    if ch is None or held is not None and ch in names:
        return held
    if held is not None and not names and not named(code, page):
        return held
    if ch in by_char:
        return by_char[ch]
    return held if held is not None and not names else None


def glyph_for_characters(table):
    first = {}
    for index in sorted(table):
        for point in table[index]:
            first.setdefault(point, index)
    return first


def check_psf(work, font):
    source = os.path.join(work, "tools.kdf")
    for fmt, page, mapped in (("psf", "cp437", True), ("psfu", "none", True),
                              ("psf", "none", False), ("psf.gz", "cp437", True),
                              ("psf", "koi8-r", True), ("psf", "cp850", True),
                              ("psf", "iso-8859-2", True)):
        psf = os.path.join(work, "font." + fmt)
        convert(source, psf, "--codepage", page)
        mine = read_psf(psf)
        table = psfgettable(work, mine["data"])
        for code in range(256):
            if mine["glyphs"][code] != kdf_dots(font, code):
                fail(f"{fmt} ({page}): glyph {code} is not the KDF's")
                break
        want = {code: [character(code, page)] if mapped and (page == "none" or named(code, page))
                else [] for code in range(256)}
        if table != want:
            wrong = [c for c in range(256) if table.get(c) != want[c]]
            fail(f"psfgettable reads the {fmt} ({page}) table otherwise at codes {wrong[:8]}")
    # Debian's console font builder, from the BDF, gives the same glyphs for every character.
    # No equivalents: the standard ones would let one glyph stand for several box drawings.
    # It leaves out the glyph of U+0000 (a code point of 0 counts as none to it), so code 00h is
    # not compared.
    equivalents = os.path.join(work, "none.equivalents")
    open(equivalents, "w").close()
    charset = os.path.join(work, "cp437.set")
    with open(charset, "w") as f:
        f.writelines(f"U+{point:04X}\n" for point in CP437)
    built = os.path.join(work, "bdf2psf.psf")
    result = subprocess.run(["bdf2psf", "--fb", os.path.join(work, "font-cp437.bdf"),
                             equivalents, charset, "256", built],
                            capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"bdf2psf: status {result.returncode}: {result.stderr.strip()}")
        return
    theirs = read_psf(built)
    theirs_by_char = glyph_for_characters(psfgettable(work, theirs["data"]))
    convert(source, os.path.join(work, "font.psf"), "--codepage", "cp437")
    mine = read_psf(os.path.join(work, "font.psf"))
    for code in range(1, 256):
        index = theirs_by_char.get(CP437[code])
        if index is None or theirs["glyphs"][index] != mine["glyphs"][code]:
            fail(f"bdf2psf's glyph for U+{CP437[code]:04X} differs from FENRO's PSF")
            break
    # FENRO reads bdf2psf's font, with its own order and table, back into the same glyphs.
    back = os.path.join(work, "bdf2psf.kdf")
    convert(built, back, "--from", "psf")
    with open(back, "rb") as f:
        again = f.read()
    if any(kdf_dots(again, code) != kdf_dots(font, code) for code in range(1, 256)):
        fail("bdf2psf's PSF does not read back into the font")


def check_hex(work, font):
    source = os.path.join(work, "tools.kdf")
    for page in ("cp437", "none", "koi8-r"):
        hexfile = os.path.join(work, f"font-{page}.hex")
        bdf = os.path.join(work, f"hex2bdf-{page}.bdf")
        convert(source, hexfile, "--codepage", page)
        with open(hexfile) as src, open(bdf, "w") as out:
            result = subprocess.run(["hex2bdf"], stdin=src, stdout=out, stderr=subprocess.PIPE,
                                    text=True)
        if result.returncode != 0:
            fail(f"hex2bdf ({page}): status {result.returncode}: {result.stderr.strip()}")
            continue
        # hex2bdf puts the baseline 2 rows above the bottom, as FENRO's BDF does; a .hex names
        # Unicode code points, so its BDF is ISO10646 whatever the code page made of the codes.
        check_freetype(bdf, font, page, f"hex2bdf's BDF ({page})", unicode=True)
        # And FENRO reads that BDF, written by another tool, back into the same font.
        back = os.path.join(work, "hex2bdf.kdf")
        convert(bdf, back, "--codepage", page)
        with open(back, "rb") as f:
            if f.read() != kept_font(font, page):
                fail(f"hex2bdf's BDF ({page}) does not read back into the font")
    # unihex2png draws page 0 (U+0000-U+00FF), 32 x 32 pixels a code, the high digit across; it
    # takes glyphs up to 24 dots wide at 16 rows.
    picture = os.path.join(work, "unihex.png")
    subprocess.run(["unihex2png", "-i", os.path.join(work, "font-none.hex"), "-o", picture],
                   check=True, capture_output=True)
    with Image.open(picture) as image:
        grey = image.convert("L")
        for code in range(256):
            x0, y0 = (code >> 4) * 32 + 52, (code & 15) * 32 + 39
            dots = cell_of((y, x) for y in range(16) for x in range(24)
                           if grey.getpixel((x0 + x, y0 + y)) < 128)
            if dots != kdf_dots(font, code):
                fail(f"unihex2png draws code {code:02X} otherwise")
                break


# A console font as TrueType at its own size and under its code page: ots-sanitize passes it and
# FreeType draws it, at its height in pixels, with the dots the font file of the same font has;
# fontTools reads every tenth (check_console_fonts): the font written, or None.
def check_console_sfnt(work, name, kdf, psf, page):
    ttf = os.path.join(work, "console.ttf")
    result = fenro("--convert", os.path.join(CONSOLE_FONTS, name), ttf, "--from", "psf",
                   "--codepage", page, "--family", "Check Font")
    if result.returncode != 0:
        fail(f"{name} to TrueType: status {result.returncode}: {result.stderr.strip()}")
        return None
    result = subprocess.run(["ots-sanitize", ttf, ttf + ".ots"], capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"{name} as TrueType: ots-sanitize: {(result.stdout + result.stderr).strip()}")
    check_freetype(ttf, kdf, page, f"{name} as TrueType ({page})", unicode=True,
                   width=psf["width"], height=psf["height"])
    return ttf


# The code page of each console-setup character set, by the font name's first part: the page
# that holds the set's characters (DOS ones where they fit as well as any other).
CONSOLE_PAGES = {
    "Arabic": "iso-8859-6", "Armenian": "armscii-8", "CyrAsia": "pt154", "CyrKoi": "koi8-r",
    "CyrSlav": "iso-8859-5", "Ethiopian": "cp437", "FullCyrAsia": "pt154",
    "FullCyrSlav": "cp1251", "FullGreek": "cp737", "Georgian": "georgian-ps", "Greek": "iso-8859-7",
    "Hebrew": "iso-8859-8", "Lao": "cp1133", "Lat15": "iso-8859-15", "Lat2": "iso-8859-2",
    "Lat38": "iso-8859-3", "Lat7": "iso-8859-13", "Thai": "tis-620", "Uni1": "iso-8859-1",
    "Uni2": "cp437", "Uni3": "cp437", "Unifont": "cp437", "Vietnamese": "cp1258",
}


# The first font of a family, taken to KDF and written back as PSF with its code page: the
# table psfgettable reads is the page's, and every code's glyph is the source font's glyph for
# that character (in the cell's top left, as wide as the source).
def check_written_back(work, name, kdf, page, psf, index_of):
    back = os.path.join(work, "back.psf")
    convert(kdf, back, "--codepage", page)
    mine = read_psf(back)
    table = psfgettable(work, mine["data"])
    want = {code: [character(code, page)] if named(code, page) else [] for code in range(256)}
    if table != want:
        wrong = [c for c in range(256) if table.get(c) != want[c]]
        fail(f"{name} ({page}): the written PSF's table differs at codes {wrong[:8]}")
    for code in range(256):
        index = index_of[code]
        source = psf["glyphs"][index] if index is not None else (0,) * 16
        if mine["glyphs"][code] != source:
            fail(f"{name} ({page}): the written PSF's glyph {code:02X} is not the source's")
            break


# One console font of the check below, in a folder of its own: what came of it, and the failures
# found. A font that converts is also written as TrueType; what depends on the fonts before it
# (the first of its family written back, every tenth read by fontTools) is left to the caller.
def check_console_font(job):
    work, name = job
    FAILURES.clear()
    path = os.path.join(CONSOLE_FONTS, name)
    family = name.split("-")[0].split(".")[0]
    page = CONSOLE_PAGES.get(family, "cp437")
    outcome = {"name": name, "family": family, "page": page, "result": None}
    target = os.path.join(work, "console.kdf")
    if os.path.exists(target):
        os.unlink(target)
    result = fenro("--convert", path, target, "--from", "psf", "--codepage", page)
    psf = read_psf(path)
    too_large = psf["width"] > 24 or psf["height"] > 16
    if result.returncode == 2 and "beyond the 24 x 16 cell" in result.stderr and too_large:
        if os.path.exists(target):
            fail(f"{name}: refused, yet {target} was written")
        outcome["result"] = "refused"
        return outcome, list(FAILURES)
    if result.returncode != 0 or too_large:
        fail(f"{name}: status {result.returncode}: {result.stderr.strip()}")
        return outcome, list(FAILURES)
    with open(target, "rb") as f:
        font = f.read()
    table = psfgettable(work, psf["data"]) if psf["table"] else None
    by_char = glyph_for_characters(table) if psf["table"] else None
    index_of = {}
    blank = 0
    for code in range(256):
        ch = character(code, page)
        if by_char is None:
            index = code
        else:
            index = placed_index(code, page, table, by_char, len(psf["glyphs"]))
            # A code left blank must be one whose character the font lacks; U+0000 counts as
            # none to psfgettable.
            blank += index is None and ch not in (None, 0)
        index_of[code] = index
        want = psf["glyphs"][index] if index is not None else (0,) * 16
        if kdf_dots(font, code) != want:
            fail(f"{name} ({page}): code {code:02X} is not the font's glyph {index}")
            return outcome, list(FAILURES)
    said = re.search(r"(\d+) of 256 codes have no glyph", result.stderr)
    lacking = sum(1 for code in range(256) if character(code, page) is not None
                  and by_char is not None and index_of[code] is None)
    if by_char is not None and (int(said.group(1)) if said else 0) != lacking:
        fail(f"{name} ({page}): fenro counts other blank codes: {result.stderr.strip()}")
    outcome.update(result="converted", blank=blank, work=work, kdf=target, psf=psf,
                   index_of=index_of, ttf=check_console_sfnt(work, name, font, psf, page))
    return outcome, list(FAILURES)


# What check_console_fonts leaves to the order of the fonts: the first of a family written back
# as PSF, or a font's TrueType read by fontTools.
def check_console_after(job):
    FAILURES.clear()
    if job[0] == "written back":
        check_written_back(*job[1:])
    else:
        check_fonttools(*job[1:])
    return list(FAILURES)


def check_console_fonts(work):
    converted = refused = 0
    names = sorted(os.listdir(CONSOLE_FONTS))
    # family -> [code page, fonts converted, refused, codes left blank, fonts with blank codes]
    families = {}
    jobs = []
    for index, name in enumerate(names):
        folder = os.path.join(work, f"console-{index}")
        os.mkdir(folder)
        jobs.append((folder, name))
    after = []
    with worker_pool() as pool:
        for outcome, failures in pool.map(check_console_font, jobs, chunksize=4):
            FAILURES.extend(failures)  # each printed as its worker found it
            name, page = outcome["name"], outcome["page"]
            row = families.setdefault(outcome["family"], [page, 0, 0, 0, 0])
            if outcome["result"] == "refused":
                refused += 1
                row[2] += 1
            elif outcome["result"] == "converted":
                if row[1] == 0:
                    after.append(("written back", outcome["work"], name, outcome["kdf"], page,
                                  outcome["psf"], outcome["index_of"]))
                converted += 1
                row[1] += 1
                row[3] += outcome["blank"]
                row[4] += outcome["blank"] > 0
                if outcome["ttf"] is not None and converted % 10 == 0:
                    after.append(("fontTools", outcome["ttf"], page,
                                  f"{name} as TrueType ({page})"))
        for failures in pool.map(check_console_after, after):
            FAILURES.extend(failures)
    print(f"console fonts: {len(names)} in {CONSOLE_FONTS}, {converted} converted, each also as "
          f"TrueType, "
          f"{refused} refused as larger than 24 x 16")
    print(f"{'family':<12} {'code page':<12} {'converted':>9} {'refused':>7} "
          f"{'blank codes':>11}  (fonts with any)")
    for family, (page, done, big, blank, some) in sorted(families.items()):
        print(f"{family:<12} {page.upper():<12} {done:>9} {big:>7} {blank:>11}  ({some})")
    if converted + refused != len(names):
        fail("some console fonts neither converted nor were refused")


# The font with every dot right of column 8 cleared: one that fits an 8 x 16 cell.
def narrowed(font):
    out = bytearray(font)
    for code in range(256):
        for band in (0, 24):
            for column in range(8, 24):
                out[48 * code + band + column] = 0
    return bytes(out)


def check_fonttools(path, page, what, dump=True):
    from fontTools.ttLib import TTFont
    try:
        loaded = TTFont(path)
        for tag in loaded.keys():
            loaded[tag]  # decompiles the table
        if dump:
            loaded.saveXML(io.StringIO())
        loaded.save(io.BytesIO())  # and compiles every table again
        cmap = loaded.getBestCmap()
        family = loaded["name"].getDebugName(1)
    except Exception as error:  # any fault fontTools finds
        fail(f"{what}: fontTools: {error!r}")
        return
    if set(cmap) != {character(code, page) for code in range(256) if named(code, page)}:
        fail(f"{what}: fontTools reads another character map")
    if family != "Check Font":
        fail(f"{what}: fontTools reads the family as {family!r}")
    if not dump:
        return
    dump = path + ".ttx"
    result = subprocess.run([sys.executable, "-m", "fontTools.ttx", "-q", "-o", dump, path],
                            capture_output=True, text=True)
    if result.returncode != 0 or result.stderr:
        fail(f"{what}: ttx: status {result.returncode}: {result.stderr.strip()}")


# KOI8-R's small a (U+0430) is code C1h: the cmap takes it to that code's glyph, 1 + C1h (glyph 0
# is .notdef), and none of KOI8-R's control codes is in it.
def check_koi8r_cmap(path, what):
    from fontTools.ttLib import TTFont
    loaded = TTFont(path)
    cmap = loaded.getBestCmap()
    if 0x430 not in cmap or loaded.getGlyphID(cmap[0x430]) != 1 + 0xC1:
        fail(f"{what}: U+0430 maps to glyph "
             f"{loaded.getGlyphID(cmap[0x430]) if 0x430 in cmap else None}, not {1 + 0xC1}")
    if any(ch < 0x20 for ch in cmap):
        fail(f"{what}: the cmap maps control characters {sorted(ch for ch in cmap if ch < 0x20)}")


# The font, whole and cut to 8 x 16, under CP437, none and KOI8-R, as TrueType and as OpenType
# bitmap: a job for check_sfnt_font each, in a folder of its own under work.
def sfnt_jobs(work, font):
    narrow = narrowed(font)
    jobs = []
    for kind, kdf, size, width in (("whole", font, [], 24), ("8 x 16", narrow, ["--size", "8x16"], 8)):
        for page in ("cp437", "none", "koi8-r"):
            for fmt in ("ttf", "otb"):
                folder = tempfile.mkdtemp(dir=work)
                jobs.append((folder, kdf, size, width, kind, page, fmt))
    return jobs


# One of those: fontTools, ots-sanitize (TrueType only) and FreeType; the failures found.
def check_sfnt_font(job):
    work, kdf, size, width, kind, page, fmt = job
    FAILURES.clear()
    source = os.path.join(work, "sfnt.kdf")
    with open(source, "wb") as f:
        f.write(kdf)
    path = os.path.join(work, f"font-{page}.{fmt}")
    what = f"{fmt} ({page}, {kind})"
    convert(source, path, "--codepage", page, "--family", "Check Font", *size)
    check_fonttools(path, page, what)
    if page == "koi8-r":
        check_koi8r_cmap(path, what)
    # ots refuses a font without outlines (fonttosfnt's as well): browsers take none, so only
    # the TrueType font is put to it.
    if fmt == "ttf":
        result = subprocess.run(["ots-sanitize", path, path + ".ots"],
                                capture_output=True, text=True)
        if result.returncode != 0:
            fail(f"{what}: ots-sanitize: {(result.stdout + result.stderr).strip()}")
    check_freetype(path, kdf, page, what, unicode=True, width=width)
    return list(FAILURES)


# The font with every dot outside the cell's top left width x height cleared.
def cropped(font, width, height):
    out = bytearray(font)
    for code in range(256):
        for column in range(24):
            for band in (0, 24):
                byte = 48 * code + band + column
                if column >= width:
                    out[byte] = 0
                else:  # rows 2k + band / 24 are bit k, from the top
                    for bit in range(8):
                        if 2 * bit + band // 24 >= height:
                            out[byte] &= ~(0x80 >> bit) & 0xFF
    return bytes(out)


# One cell of the sweep below, in a folder of its own: the failures it found.
def check_cell(job):
    work, width, height, fonts = job
    FAILURES.clear()
    for kind, whole in fonts.items():
        kdf = cropped(whole, width, height)
        source = os.path.join(work, f"{kind}-{width}x{height}.kdf")
        with open(source, "wb") as f:
            f.write(kdf)
        for fmt in ("ttf", "otb"):
            path = source[:-3] + fmt
            what = f"{fmt} of the {kind} font at {width} x {height}"
            result = fenro("--convert", source, path, "--size", f"{width}x{height}",
                           "--family", "Check Font")
            if result.returncode != 0 or result.stderr:
                fail(f"{what}: status {result.returncode}: {result.stderr.strip()}")
                continue
            check_fonttools(path, "cp437", what, dump=False)
            if fmt == "ttf":
                result = subprocess.run(["ots-sanitize", path, path + ".ots"],
                                        capture_output=True, text=True)
                if result.returncode != 0:
                    fail(f"{what}: ots-sanitize: {(result.stdout + result.stderr).strip()}")
            try:
                check_freetype(path, kdf, "cp437", what, unicode=True, width=width, height=height)
            except freetype.FT_Exception as error:
                fail(f"{what}: FreeType: {error}")
    return list(FAILURES)


# Every cell from 1 x 1 to 24 x 16, for the blank, full and random fonts, as TrueType and
# OpenType bitmap: fontTools reads and compiles every table, ots-sanitize passes the TrueType
# font, and FreeType draws every code's dots (the em is never below the 16 units the readers take,
# and a blank font's glyf table still holds the .notdef box). The cells run side by side.
def check_sfnt_cells(work, fonts):
    chosen = {kind: fonts[kind] for kind in ("all blank", "all set", "random")}
    jobs = []
    for width in range(1, 25):
        for height in range(1, 17):
            folder = os.path.join(work, f"cell-{width}x{height}")
            os.mkdir(folder)
            jobs.append((folder, width, height, chosen))
    with worker_pool() as pool:
        for failures in pool.map(check_cell, jobs):
            FAILURES.extend(failures)  # each printed as its worker found it
    print(f"sfnt cells: {len(jobs)} cells x 3 fonts as TrueType and OpenType bitmap")


# Each glyph's bounds as fontTools would set them, found once for each glyph object and, for a
# composite, from its references' bounds: fontTools walks every point of every reference of every
# glyph, which for the fonts below (65,535 names of one glyph, 1,000 references to an outline of
# 20,000 points) takes a minute. The references here are moved, never scaled.
def set_bounds(glyphs):
    known = {}

    def bounds(glyph):
        if id(glyph) not in known:
            if glyph.isComposite():
                boxes = []
                for component in glyph.components:
                    assert not hasattr(component, "transform")
                    box = bounds(glyphs[component.glyphName])
                    if box is not None:
                        boxes.append((box[0] + component.x, box[1] + component.y,
                                      box[2] + component.x, box[3] + component.y))
                box = (min(b[0] for b in boxes), min(b[1] for b in boxes),
                       max(b[2] for b in boxes), max(b[3] for b in boxes)) if boxes else None
            elif glyph.numberOfContours:
                glyph.recalcBounds(None)
                box = glyph.xMin, glyph.yMin, glyph.xMax, glyph.yMax
            else:
                box = None  # no points, so nothing to a composite that refers to it
            known[id(glyph)] = box
            glyph.xMin, glyph.yMin, glyph.xMax, glyph.yMax = box or (0, 0, 0, 0)
        return known[id(glyph)]

    for glyph in glyphs.values():
        bounds(glyph)


# A TrueType font made with fontTools: glyphs by name (fontTools glyph objects), characters to
# glyph names, an em of 16 units (so a unit is a pixel at the 16 pixels FENRO draws outlines at).
def build_ttf(path, glyphs, characters, recalc=True):
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    builder = FontBuilder(16, isTTF=True)
    order = [".notdef"] + list(glyphs)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap(characters)
    glyphs = {".notdef": TTGlyphPen(None).glyph(), **glyphs}
    set_bounds(glyphs)
    builder.setupGlyf(glyphs, calcGlyphBounds=False)
    builder.setupHorizontalMetrics({name: (16, 0) for name in order})
    builder.setupHorizontalHeader(ascent=14, descent=-2)
    builder.setupNameTable({"familyName": "Bounds", "styleName": "Regular"})
    builder.setupOS2()
    builder.setupPost(keepGlyphNames=False)
    # maxp's sums of references' points hold 16 bits: a font past them keeps maxp as set up.
    builder.font.recalcBBoxes = recalc
    builder.save(path)
    return builder.font


# A square glyph of side units, its bottom left at the baseline's left end.
def square(side):
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    pen = TTGlyphPen(None)
    pen.moveTo((0, -2))
    pen.lineTo((0, side - 2))
    pen.lineTo((side, side - 2))
    pen.lineTo((side, -2))
    pen.closePath()
    return pen.glyph()


# A glyph of the given contours, each a list of points.
def contours(shapes):
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    pen = TTGlyphPen(None)
    for points in shapes:
        pen.moveTo(points[0])
        for point in points[1:]:
            pen.lineTo(point)
        pen.closePath()
    return pen.glyph()


# A composite glyph of the references, each a glyph name.
def composite(names):
    from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphComponent
    glyph = Glyph()
    glyph.numberOfContours = -1
    glyph.components = []
    for name in names:
        component = GlyphComponent()
        component.glyphName, component.x, component.y, component.flags = name, 0, 0, 0
        glyph.components.append(component)
    glyph.xMin, glyph.yMin, glyph.xMax, glyph.yMax = 0, -2, 16, 14
    return glyph


# Fonts made to cost as much as they can: the FreeType reader draws only what the codes want,
# knows a glyph's size before drawing it and refuses an outline, a reference chain or a
# collection past its cap, in one line naming the cap.
def check_freetype_bounds(work):
    import resource
    from fontTools.ttLib import TTCollection

    # A build under AddressSanitizer reserves terabytes of address space for its shadow, so the
    # limit holds a plain build only.
    with open(FENRO, "rb") as f:
        sanitized = b"__asan_init" in f.read()

    def limited(*args, memory=None):
        def limit():
            if memory and not sanitized:
                resource.setrlimit(resource.RLIMIT_AS, (memory, memory))
        return subprocess.run([FENRO, *args], capture_output=True, text=True, preexec_fn=limit)

    def refused(path, message, *options):
        result = limited("--convert", path, os.path.join(work, "bounds.kdf"), *options)
        if result.returncode != 2 or message not in result.stderr or \
                result.stderr.count("\n") != 1:
            fail(f"{os.path.basename(path)}: status {result.returncode}, not refused with "
                 f"'{message}': {result.stderr.strip()[:300]}")

    # 65,535 glyphs of 512 x 512 dots, the most a glyph may be, at characters no code wants: only
    # the code of A's is drawn, so 1 GiB of address space is room enough (drawing them all would
    # keep 2 GB).
    many = os.path.join(work, "many-squares.ttf")
    glyphs = {"A": square(512)}
    characters = {ord("A"): "A"}
    for n in range(1, 65534):
        glyphs[f"g{n}"] = glyphs["A"]
        characters[0x20000 + n] = f"g{n}"
    build_ttf(many, glyphs, characters)
    kdf = os.path.join(work, "bounds.kdf")
    result = limited("--convert", many, kdf, "--crop", memory=1 << 30)
    if result.returncode != 0 or read_kdf(kdf)[48 * 0x41:48 * 0x42] != b"\xff" * 48:
        fail(f"many-squares.ttf within 1 GiB: status {result.returncode}: "
             f"{result.stderr.strip()[:300]}")
    # A glyph larger than the cap at a character no code wants is not drawn, so not refused.
    big = os.path.join(work, "big-unwanted.ttf")
    build_ttf(big, {"A": square(8), "big": square(600)}, {ord("A"): "A", 0x4E00: "big"})
    result = limited("--convert", big, kdf)
    if result.returncode != 0:
        fail(f"big-unwanted.ttf: status {result.returncode}: {result.stderr.strip()[:300]}")
    # Outlines past the caps: 1,000 references to one outline of 20,000 points; 3,000 contours;
    # references nested ten deep.
    points = [(x % 16, (x // 16) % 16) for x in range(20000)]
    bomb = os.path.join(work, "references.ttf")
    build_ttf(bomb, {"big": contours([points]), "A": composite(["big"] * 1000)},
              {ord("A"): "A"}, recalc=False)
    refused(bomb, "U+0041 has an outline of more than 8192 points, the most an outline may have")
    many_contours = os.path.join(work, "contours.ttf")
    build_ttf(many_contours, {"A": contours([[(x % 16, 0), (x % 16, 4)] for x in range(3000)])},
              {ord("A"): "A"})
    refused(many_contours, "U+0041 has an outline of more than 2048 contours, the most an "
            "outline may have")
    # 2,000 triangles one over another, within the caps, overflow FreeType's rasterizer: with no
    # glyph the codes want drawn, the font is refused as damaged, not as one without glyphs.
    overflow = os.path.join(work, "overflow.ttf")
    build_ttf(overflow, {"A": contours([[(0, 0), (0, 1), (1, 1)]] * 2000)}, {ord("A"): "A"})
    refused(overflow, "not one of the glyphs the codes want can be drawn, such as U+0041: the "
            "font is damaged", "--crop")
    empty = contours([])
    references = os.path.join(work, "empty-references.ttf")
    build_ttf(references, {"empty": empty, "A": composite(["empty"] * 2000)}, {ord("A"): "A"},
              recalc=False)
    refused(references, "U+0041 has an outline of more than 1024 references, the most an outline "
            "may have")
    # A glyph whose program moves a point: programs are never run (a font's could keep
    # FreeType's interpreter at work to its limit for every glyph and every reference), so the
    # glyph is drawn as its outline is, an 8 x 8 square on the baseline.
    from fontTools.ttLib.tables import ttProgram
    moved = square(8)
    moved.program = ttProgram.Program()
    moved.program.fromBytecode(bytes([0x00, 0xB1, 0x00, 0x80, 0x38]))  # SVTCA y, SHPIX 0 by 2
    program = os.path.join(work, "program.ttf")
    font = build_ttf(program, {"A": moved}, {ord("A"): "A"})
    # With a control program, FreeType would run the glyph's rather than hint it itself.
    from fontTools.ttLib import newTable
    font["prep"] = newTable("prep")
    font["prep"].program = ttProgram.Program()
    font["prep"].program.fromBytecode(bytes([0xB0, 0x00, 0x85]))  # PUSHB 0, SCANCTRL
    font.save(program)
    result = limited("--convert", program, kdf)
    want = cell_of((row, column) for row in range(8, 16) for column in range(8))
    if result.returncode != 0 or kdf_dots(read_kdf(kdf), 0x41) != want:
        fail(f"program.ttf: status {result.returncode}, not the square: "
             f"{result.stderr.strip()[:300]}")
    deep = {"g0": square(8)}
    for level in range(1, 11):
        deep[f"g{level}"] = composite([f"g{level - 1}"])
    deep["A"] = composite(["g10"])
    chain = os.path.join(work, "chain.ttf")
    build_ttf(chain, deep, {ord("A"): "A"})
    refused(chain, "U+0041 has references nested more than 8 levels, the deepest an outline's "
            "references may go")
    # A PCF glyph whose metrics say 30,000 x 30,000 dots, with the bitmap of a small one: its
    # size is known from the metrics, before FreeType would allocate 110 MB for it.
    bdf = os.path.join(work, "wide.bdf")
    with open(bdf, "w") as f:
        f.write("STARTFONT 2.1\nFONT wide\nSIZE 16 72 72\nFONTBOUNDINGBOX 300 16 0 -2\n"
                "STARTPROPERTIES 2\nFONT_ASCENT 14\nFONT_DESCENT 2\nENDPROPERTIES\nCHARS 1\n"
                "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 300 1 0 0\nBITMAP\n"
                + "F" * 76 + "\nENDCHAR\nENDFONT\n")
    pcf = os.path.join(work, "wide.pcf")
    subprocess.run(["bdftopcf", "-o", pcf, bdf], check=True, capture_output=True)
    with open(pcf, "rb") as f:
        data = bytearray(f.read())
    word = lambda at: int.from_bytes(data[at:at + 4], "little")
    for entry in range(word(4)):
        kind, form, _, offset = (word(8 + 16 * entry + 4 * i) for i in range(4))
        if kind == 1 << 2:  # the metrics, uncompressed for a glyph this wide
            order = "big" if form & 4 else "little"
            assert not form & 0x100
            at = offset + 8  # the format and the count
            # left and right bearings, width, ascent, descent
            for i, value in enumerate((0, 30000, 8, 30000, 0)):
                data[at + 2 * i:at + 2 * i + 2] = value.to_bytes(2, order, signed=True)
    with open(pcf, "wb") as f:
        f.write(data)
    refused(pcf, "code 65 is 30000 x 30000 dots, larger than 512 x 512 dots", "--from", "pcf")
    # A collection of 257 faces (one font, its tables shared), one past the cap.
    one = build_ttf(os.path.join(work, "face.ttf"), {"A": square(8)}, {ord("A"): "A"})
    collection = TTCollection()
    collection.fonts = [one] * 257
    faces = os.path.join(work, "faces.ttc")
    collection.save(faces)
    refused(faces, "more than 256 faces, the most a font file may hold", "--from", "ttf")
    print("FreeType bounds: a font of 65,535 glyphs of 512 x 512 dots read within 1 GiB; "
          "outlines, reference chains and collections past their caps refused")


SPECIMEN_LEFT, SPECIMEN_TOP, SPECIMEN_STEP_X, SPECIMEN_STEP_Y = 22, 18, 26, 18  # at scale 1


# Chromium draws the TrueType font as a web font, each character at its glyph's place on the
# PNG specimen (scale 1), and every cell's pixels, thresholded, are the specimen's dots.
# Codes 00h, 20h and FFh (NUL, space, no-break space) are left out: a browser draws no glyph
# for them.
def check_chromium(work, kdf_path, ttf_path, what):
    specimen = os.path.join(work, "chromium-specimen.png")
    convert(kdf_path, specimen, "--scale", "1")
    with Image.open(specimen) as image:
        sheet = image.convert("L")
    codes = [code for code in range(256) if code not in (0x00, 0x20, 0xFF)]
    place = lambda code: (SPECIMEN_LEFT + (code % 16) * SPECIMEN_STEP_X,
                          SPECIMEN_TOP + (code // 16) * SPECIMEN_STEP_Y)
    spans = "".join(f'<div style="left:{place(c)[0]}px;top:{place(c)[1]}px">'
                    f'&#x{CP437[c]:X};</div>' for c in codes)
    page = os.path.join(work, "chromium.html")
    with open(page, "w") as f:
        f.write(f"""<!DOCTYPE html><html><head><style>
@font-face {{ font-family: Check; src: url({os.path.basename(ttf_path)}); font-display: block; }}
html, body {{ margin: 0; padding: 0; background: #fff; }}
div {{ position: absolute; font: 16px/16px Check; color: #000; white-space: pre; }}
</style></head><body>{spans}</body></html>""")
    shot = os.path.join(work, "chromium.png")
    if os.path.exists(shot):
        os.unlink(shot)
    result = subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu",
                             "--hide-scrollbars", "--virtual-time-budget=5000",
                             f"--screenshot={shot}", f"--window-size={sheet.width},{sheet.height}",
                             "file://" + page], capture_output=True, text=True, timeout=120)
    if not os.path.exists(shot):
        fail(f"{what}: Chromium made no screenshot: {result.stderr.strip()[-300:]}")
        return
    with Image.open(shot) as image:
        drawn = image.convert("L")
    wrong = []
    for code in codes:
        x0, y0 = place(code)
        for y in range(16):
            for x in range(24):
                if (sheet.getpixel((x0 + x, y0 + y)) == 0) != (drawn.getpixel((x0 + x, y0 + y)) < 128):
                    wrong.append(code)
                    break
            else:
                continue
            break
    if wrong:
        fail(f"{what}: Chromium draws codes {[f'{c:02X}' for c in wrong[:8]]} otherwise than the "
             f"specimen ({len(wrong)} codes)")


def check_chromium_fonts(work, font):
    kdf = os.path.join(work, "chromium.kdf")
    with open(kdf, "wb") as f:
        f.write(font)
    ttf = os.path.join(work, "chromium.ttf")
    convert(kdf, ttf)
    check_chromium(work, kdf, ttf, "Chromium, the random font")
    # A console font that nobody here made, at its own 8 x 16.
    console = os.path.join(CONSOLE_FONTS, "Lat15-VGA16.psf.gz")
    console_ttf = os.path.join(work, "console.ttf")
    convert(console, console_ttf)
    console_kdf = os.path.join(work, "console16.kdf")
    convert(console, console_kdf)
    check_chromium(work, console_kdf, console_ttf, "Chromium, Lat15-VGA16 at 8 x 16")


def read_kdf(path):
    with open(path, "rb") as f:
        return f.read()


def cell_of_bdf(path):
    with open(path) as f:
        for line in f:
            if line.startswith("FONTBOUNDINGBOX"):
                return tuple(int(word) for word in line.split()[1:3])
    return None


# Every PCF font of the X server (xfonts-base, xfonts-terminus), through FreeType, against the
# BDF pcf2bdf makes of it through FENRO's own BDF reader: the same status, the same font, and
# the BDF written of each the same cell.
# One PCF font of the check below, in a folder of its own: what came of it ("converted",
# "refused", "nothing" or None) and the failures found.
def check_pcf_font(job):
    work, name = job
    FAILURES.clear()
    path = os.path.join(X_FONTS, name)
    plain = os.path.join(work, "pcf2bdf.bdf")
    result = subprocess.run(["pcf2bdf", "-o", plain, path], capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"pcf2bdf {name}: {result.stderr.strip()}")
        return None, list(FAILURES)
    outcomes = []
    for source in (path, plain):
        kdf = os.path.join(work, "pcf.kdf")
        bdf = os.path.join(work, "pcf.bdf")
        for target in (kdf, bdf):
            if os.path.exists(target):
                os.unlink(target)
        first = fenro("--convert", source, kdf, "--from", "pcf" if source == path else "bdf")
        second = fenro("--convert", source, bdf, "--from", "pcf" if source == path else "bdf")
        outcomes.append((first.returncode, second.returncode,
                         read_kdf(kdf) if first.returncode == 0 else first.stderr,
                         cell_of_bdf(bdf) if second.returncode == 0 else None))
    (status, _, font, cell), (bdf_status, _, bdf_font, bdf_cell) = outcomes
    outcome = None
    if status == 2 and bdf_status == 2 and "24 x 16" in font and "24 x 16" in bdf_font:
        outcome = "refused"
    elif (status == 2 and bdf_status == 2 and "none of its" in font
          and "none of its" in bdf_font):
        outcome = "nothing"  # no glyph on the 256 codes (CJK, Arabic ...), by either reader
    elif status != 0 or bdf_status != 0:
        fail(f"{name}: status {status} through FreeType, {bdf_status} through pcf2bdf: "
             f"{font if status else bdf_font}".strip())
    elif font != bdf_font:
        fail(f"{name}: FreeType's PCF and pcf2bdf's BDF convert to other glyphs")
    elif cell != bdf_cell:
        fail(f"{name}: the BDF written keeps the cell {cell} from the PCF, {bdf_cell} from "
             f"pcf2bdf's BDF")
    else:
        outcome = "converted"
    return outcome, list(FAILURES)


def check_pcf_fonts(work):
    names = sorted(n for n in os.listdir(X_FONTS) if n.endswith((".pcf.gz", ".pcf")))
    jobs = []
    for index, name in enumerate(names):
        folder = os.path.join(work, f"pcf-{index}")
        os.mkdir(folder)
        jobs.append((folder, name))
    outcomes = {"converted": 0, "refused": 0, "nothing": 0, None: 0}
    with worker_pool() as pool:
        for outcome, failures in pool.map(check_pcf_font, jobs, chunksize=8):
            outcomes[outcome] += 1
            FAILURES.extend(failures)  # each printed as its worker found it
    converted, refused, nothing = outcomes["converted"], outcomes["refused"], outcomes["nothing"]
    print(f"PCF fonts: {len(names)} in {X_FONTS}, {converted} converted as pcf2bdf's BDF does, "
          f"{refused} refused as larger than 24 x 16, {nothing} refused as having no glyph on "
          f"the 256 codes (in the code page of its charset)")
    if converted + refused + nothing != len(names):
        fail("some PCF fonts neither converted nor were refused")


# The Windows FON fonts (fonts-wine), each face's strike against FreeType's own drawing of it,
# placed by the font's ascent: the largest that fits the cell is the one converted.
def check_fon_fonts(work):
    names = sorted(n for n in os.listdir(WINDOWS_FONTS) if n.endswith(".fon"))
    converted = refused = 0
    for name in names:
        path = os.path.join(WINDOWS_FONTS, name)
        faces = [freetype.Face(path, index) for index in range(freetype.Face(path).num_faces)]
        fitting = [face for face in faces if face.available_sizes[0].height <= 16 and
                   face.available_sizes[0].width <= 24]
        kdf = os.path.join(work, "fon.kdf")
        result = fenro("--convert", path, kdf)
        if not fitting:
            if result.returncode == 2 and "beyond the 24 x 16 cell" in result.stderr:
                refused += 1
            else:
                fail(f"{name}: no strike fits, yet status {result.returncode}")
            continue
        if result.returncode != 0:
            fail(f"{name}: status {result.returncode}: {result.stderr.strip()}")
            continue
        face = max(fitting, key=lambda f: (f.available_sizes[0].height, f.available_sizes[0].width))
        face.select_size(0)
        face.set_charmap(face.charmaps[0])
        ascent = (face.size.ascender + 32) >> 6
        font = read_kdf(kdf)
        want = {}
        for code, index in face.get_chars():
            if code > 255 or index == 0:
                continue
            try:
                face.load_glyph(index, freetype.FT_LOAD_RENDER | freetype.FT_LOAD_TARGET_MONO)
            except freetype.FT_Exception:
                continue  # a glyph FreeType cannot draw: FENRO leaves its code blank
            g = face.glyph
            bm = g.bitmap
            want[code] = cell_of((ascent - g.bitmap_top + y, g.bitmap_left + x)
                                 for y in range(bm.rows) for x in range(bm.width)
                                 if bm.buffer[y * bm.pitch + x // 8] & (0x80 >> (x % 8)))
        wrong = [code for code in range(256) if kdf_dots(font, code) != want.get(code, (0,) * 16)]
        if wrong:
            fail(f"{name}: codes {wrong[:8]} are not FreeType's glyphs")
        else:
            converted += 1
    print(f"Windows FON fonts: {len(names)} in {WINDOWS_FONTS}, {converted} converted, "
          f"{refused} with no strike that fits 24 x 16")
    check_own_charset(work)


# A font's own charset is its code page unless --codepage names another: courer.fon's charset
# 204 is CP1251, whose capital A (C0h) is CP866's 80h; the KOI8-R X fonts are KOI8-R.
def check_own_charset(work):
    own, cp866 = os.path.join(work, "own.kdf"), os.path.join(work, "cp866.kdf")
    path = os.path.join(WINDOWS_FONTS, "courer.fon")
    first = fenro("--convert", path, own)
    second = fenro("--convert", path, cp866, "--codepage", "cp866")
    if first.returncode or "code page CP1251, the font's own charset CP1251" not in first.stderr:
        fail(f"courer.fon: no line naming CP1251: {first.stderr.strip()}")
    if second.returncode or "CP1251" in second.stderr:
        fail(f"courer.fon under CP866: {second.stderr.strip()}")
    mine, theirs = read_kdf(own), read_kdf(cp866)
    if kdf_dots(mine, 0xC0) != kdf_dots(theirs, 0x80) or not any(kdf_dots(mine, 0xC0)):
        fail("courer.fon: CP1251's A (C0h) is not at CP866's 80h under --codepage cp866")
    koi8 = fenro("--convert", os.path.join(X_FONTS, "6x13-KOI8-R.pcf.gz"), own)
    if koi8.returncode or "code page KOI8-R, the font's own charset KOI8-R" not in koi8.stderr:
        fail(f"6x13-KOI8-R.pcf.gz: no line naming KOI8-R: {koi8.stderr.strip()}")


# Terminus's OpenType bitmap strikes that fit the cell, each chosen by --size, convert to the
# font its PCF of the same size (a build of the same design by other tools) converts to.
def check_terminus_otb(work):
    tried = 0
    for style, letter in (("normal", "n"), ("bold", "b")):
        otb = os.path.join(TERMINUS_OTB, f"terminus-{style}.otb")
        for width, height in ((6, 12), (8, 14), (8, 16)):
            pcf = os.path.join(X_FONTS, f"ter-u{height}{letter}_unicode.pcf.gz")
            mine, theirs = os.path.join(work, "otb.psf"), os.path.join(work, "pcf.psf")
            convert(otb, mine, "--size", f"{width}x{height}")
            convert(pcf, theirs)
            a, b = read_psf(mine), read_psf(theirs)
            if (a["width"], a["height"]) != (width, height) or a["glyphs"] != b["glyphs"]:
                fail(f"terminus-{style}.otb at {width} x {height} differs from its PCF font "
                     f"({a['width']} x {a['height']})")
            tried += 1
    print(f"Terminus OpenType bitmap: {tried} strikes converted as the PCF fonts are")


# The checks in groups that share nothing (each its own folder), so that ctest runs them side by
# side. The BDF written for bdftopcf is also bdf2psf's source, and the KDF of those three the
# .hex's.
def check_formats(work, fonts):
    check_round_trips(work, fonts)
    check_bdf(work, fonts["random"])
    check_psf(work, fonts["random"])
    check_hex(work, fonts["random"])


# Random glyphs fill their cells; scattered ones are each cut to their ink in an OpenType bitmap
# font. The fonts run side by side.
def check_sfnt_fonts(work, fonts):
    jobs = sfnt_jobs(work, fonts["random"]) + sfnt_jobs(work, fonts["scattered"])
    with worker_pool() as pool:
        for failures in pool.map(check_sfnt_font, jobs):
            FAILURES.extend(failures)  # each printed as its worker found it


GROUPS = {
    "formats": check_formats,
    "console": lambda work, fonts: check_console_fonts(work),
    "sfnt": check_sfnt_fonts,
    "cells": check_sfnt_cells,
    "bounds": lambda work, fonts: check_freetype_bounds(work),
    "chromium": lambda work, fonts: check_chromium_fonts(work, fonts["random"]),
    "pcf": lambda work, fonts: check_pcf_fonts(work),
    "fon": lambda work, fonts: check_fon_fonts(work),
    "terminus": lambda work, fonts: check_terminus_otb(work),
}


def main():
    groups = sys.argv[2:] or list(GROUPS)
    unknown = [group for group in groups if group not in GROUPS]
    if unknown:
        print(f"no such group: {' '.join(unknown)}; the groups are {' '.join(GROUPS)}")
        return 2
    rng = random.Random(437)
    fonts = {kind: make_font(kind, rng) for kind in FONTS}
    for group in groups:
        with tempfile.TemporaryDirectory() as work:
            GROUPS[group](work, fonts)
    if FAILURES:
        print(f"{len(FAILURES)} checks failed")
        return 1
    print("every check passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
