#!/usr/bin/env python3
"""Writes the page's text-mode font: an 8 x 16 glyph for every character the text screen can show
under any code page the page offers, taken by its Unicode character from console fonts with
Unicode tables (PSF 1 or 2, gzipped) and X11's bitmap fonts (PCF, read through pcf2bdf), the
first font that has the character (or a near form of it) giving its glyph, so that the VGA fonts
named first give the screen one look and the others only fill their gaps.
The characters are those of the code pages' tables made at build time (make_code_page_tables),
with code page 437's pictures for the control codes. Some glyphs no font gives are made here:
the Braille patterns from their dots; the medial and isolated forms of Arabic's marks from the
tatweel's and the marks' glyphs; and, for a character with no agreed picture (the Private Use
Area, where iconv puts the codes a standard's character has no Unicode for) or one no font
draws in 8 dots, its four hex digits between two rules. So every page has a glyph for each of
its characters: where no font has a script's letters in 8 dots (Devanagari, Tamil), the hex
digits name each code's character, so that fonts can still be converted and edited under it.
Writes the glyphs as C++.
Usage: make_text_font.py OUT.cpp CODE_PAGES.cpp CODE_PAGES.js PCF2BDF FONT.psf.gz|.pcf.gz...
"""
import gzip
import json
import re
import struct
import subprocess
import sys
import unicodedata

# The picture of each code of code page 437, as the display shows it (00h and FFh blank).
CP437 = (
    [0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
     0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
     0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
     0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC]
    + list(range(0x20, 0x7F)) + [0x2302]
    + [int(code, 16) for code in """
    00C7 00FC 00E9 00E2 00E4 00E0 00E5 00E7 00EA 00EB 00E8 00EF 00EE 00EC 00C4 00C5
    00C9 00E6 00C6 00F4 00F6 00F2 00FB 00F9 00FF 00D6 00DC 00A2 00A3 00A5 20A7 0192
    00E1 00ED 00F3 00FA 00F1 00D1 00AA 00BA 00BF 2310 00AC 00BD 00BC 00A1 00AB 00BB
    2591 2592 2593 2502 2524 2561 2562 2556 2555 2563 2551 2557 255D 255C 255B 2510
    2514 2534 252C 251C 2500 253C 255E 255F 255A 2554 2569 2566 2560 2550 256C 2567
    2568 2564 2565 2559 2558 2552 2553 256B 256A 2518 250C 2588 2584 258C 2590 2580
    03B1 00DF 0393 03C0 03A3 03C3 00B5 03C4 03A6 0398 03A9 03B4 221E 03C6 03B5 2229
    2261 00B1 2265 2264 2320 2321 00F7 2248 00B0 2219 00B7 221A 207F 00B2 25A0 0020
    """.split()])
assert len(CP437) == 256
# Pictures some fonts draw only in a near form: the pointers as the filled triangles; the spacing
# voiced sound marks of katakana as JIS X 0201's halfwidth ones, which IBM's katakana pages show
# at those codes.
NEAR = {0x25BA: 0x25B6, 0x25C4: 0x25C0, 0x309B: 0xFF9E, 0x309C: 0xFF9F}
# Characters shown blank besides the controls and spaces: the Hangul fillers, which are invisible.
INVISIBLE = {0x115F, 0x1160, 0x3164, 0xFFA0}
# The cell's rows above the baseline, as console-setup's Fixed16 fonts place X11's fixed fonts.
ASCENT = 16 - 2
NO_CHARACTER = 0xFFFF  # as the code pages' tables have it


def unicode_table(table, count, separator, sequence_start, decode):
    """The glyph of each character of a PSF Unicode table: its single characters, not sequences."""
    by_glyph = {}
    for glyph, entry in enumerate(table.split(separator)[:count]):
        for char in decode(entry.split(sequence_start)[0]):
            by_glyph.setdefault(char, glyph)
    return by_glyph


def read_psf(path):
    data = gzip.open(path).read()
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        if height != 16 or not mode & 2:
            sys.exit(f"{path}: not an 8 x 16 font with a Unicode table")
        count = 512 if mode & 1 else 256
        glyphs = [data[4 + i * 16:4 + (i + 1) * 16] for i in range(count)]
        table = data[4 + count * 16:]
        by_char = {}
        glyph, in_sequence = 0, False
        for at in range(0, len(table) - 1, 2):
            unit = table[at] | table[at + 1] << 8
            if unit == 0xFFFF:
                glyph, in_sequence = glyph + 1, False
            elif unit == 0xFFFE:
                in_sequence = True
            elif not in_sequence and glyph < count:
                by_char.setdefault(unit, glyph)
    elif data[:4] == b"\x72\xb5\x4a\x86":
        _, header, flags, count, size, height, width = struct.unpack("<7I", data[4:32])
        if height != 16 or width != 8 or not flags & 1:
            sys.exit(f"{path}: not an 8 x 16 font with a Unicode table")
        glyphs = [data[header + i * size:header + (i + 1) * size] for i in range(count)]
        by_char = unicode_table(data[header + count * size:], count, b"\xff", b"\xfe",
                                lambda entry: [ord(c) for c in entry.decode("utf-8", "replace")])
    else:
        sys.exit(f"{path}: not a PSF font")
    return {char: glyphs[glyph] for char, glyph in by_char.items()}


def read_pcf(path, pcf2bdf):
    """The glyphs of an X11 bitmap font that fit the 8 x 16 cell, placed on its baseline, by
    character: pcf2bdf writes the font as BDF. Of a JIS X 0201 font only its katakana are taken,
    as Unicode's halfwidth ones (its Roman half differs from ASCII at 5Ch and 7Eh)."""
    bdf = subprocess.run([pcf2bdf, path], check=True, capture_output=True, text=True).stdout
    katakana = re.search(r"^CHARSET_REGISTRY \"JISX0201", bdf, re.M) is not None
    glyphs = {}
    for found in re.finditer(r"^ENCODING (-?\d+)\n(?:.*\n)*?DWIDTH (\d+) .*\n"
                             r"BBX (-?\d+) (-?\d+) (-?\d+) (-?\d+)\n"
                             r"BITMAP\n((?:[0-9A-Fa-f]*\n)*?)ENDCHAR", bdf, re.M):
        char, advance, _, height, x_off, y_off = (int(n) for n in found.groups()[:6])
        # A narrower font's glyph in the middle of the cell.
        x_off += max(0, (8 - advance) // 2)
        if katakana:
            if not 0xA1 <= char <= 0xDF:
                continue
            char += 0xFF61 - 0xA1
        # Each row from the cell's left edge, its first dot the top bit of 64.
        rows = [int(line, 16) << (64 - len(line) * 4) for line in found.group(7).split()]
        cell = [0] * 16
        fits = True
        for at, row in enumerate(rows):
            if not row:
                continue
            y = ASCENT - y_off - height + at
            shift = 56 + x_off
            if not 0 <= y < 16 or x_off < 0 or row >> shift << shift != row:
                fits = False
                break
            cell[y] = row >> shift
        if fits and char >= 0:
            glyphs.setdefault(char, bytes(cell))
    return glyphs


def braille(char):
    """A Braille pattern from its dots: dots 1-3 and 7 down the left column, 4-6 and 8 the right,
    each 2 x 2 dots of an even 2 x 4 grid of the cell."""
    cell = [0] * 16
    for dot, (column, row) in enumerate([(0, 0), (0, 1), (0, 2), (1, 0), (1, 1), (1, 2),
                                         (0, 3), (1, 3)]):
        if (char - 0x2800) >> dot & 1:
            for y in (1 + row * 4, 2 + row * 4):
                cell[y] |= 0b11 << (5 - column * 4)
    return bytes(cell)


# 3 x 5 hex digits, a row a string.
HEX_DIGITS = [
    "111 101 101 101 111", "010 110 010 010 111", "111 001 111 100 111", "111 001 111 001 111",
    "101 101 111 001 001", "111 100 111 001 111", "111 100 111 101 111", "111 001 001 010 010",
    "111 101 111 101 111", "111 101 111 001 111", "111 101 111 101 101", "110 101 110 101 110",
    "111 100 100 100 111", "110 101 101 101 110", "111 100 111 100 111", "111 100 111 100 100"]


def hex_box(char):
    """A character with no picture: its four hex digits, two over two, between two rules."""
    cell = [0] * 16
    cell[1] = cell[15] = 0b11111110
    for at, digit in enumerate(f"{char:04X}"):
        for y, row in enumerate(HEX_DIGITS[int(digit, 16)].split()):
            cell[3 + (at >> 1) * 6 + y] |= int(row, 2) << (5 - (at & 1) * 4)
    return bytes(cell)


def code_pages(tables_cpp):
    """Each page's name and its characters, as make_code_page_tables wrote them."""
    pages = {}
    for line in open(tables_cpp):
        found = re.match(r'\s*\{"([^"]+)", (?:true|false), \{([0-9,]+)\}\},$', line)
        if found:
            pages[found.group(1)] = [int(ch) for ch in found.group(2).split(",")]
    return pages


def shown_characters(table):
    """The characters the screen shows for the 256 codes: the control codes a page leaves without
    a character show code page 437's pictures, as the program's frames and arrows need."""
    return [CP437[code] if ch == NO_CHARACTER and (code < 0x20 or code == 0x7F) else ch
            for code, ch in enumerate(table) if ch != NO_CHARACTER or code < 0x20 or code == 0x7F]


def blank(char):
    """A character shown as a blank cell: the controls and the invisible format characters."""
    return unicodedata.category(chr(char)) in ("Cc", "Cf", "Zs") or char in INVISIBLE


def private(char):
    """A character of the Private Use Area, which has no agreed picture."""
    return unicodedata.category(chr(char)) == "Co"


def main():
    out_cpp, tables_cpp, names_js, pcf2bdf = sys.argv[1:5]
    fonts = [read_pcf(path, pcf2bdf) if path.endswith(".pcf.gz") else read_psf(path)
             for path in sys.argv[5:]]
    # The halfwidth forms' characters, by the character each is the narrow form of.
    narrow = {int(d.split()[1], 16): c for f in fonts for c in f
              if (d := unicodedata.decomposition(chr(c))).startswith("<narrow> ")}

    def font_glyph(char):
        return next((f[c] for f in fonts for c in (char, NEAR.get(char), narrow.get(char))
                     if c in f), None)

    def glyph_of(char):
        """The glyph of a character with a picture: a font's, or one made of its definition."""
        if private(char):
            return None
        if 0x2800 <= char <= 0x28FF:
            return braille(char)
        found = font_glyph(char)
        if found is None and 0xFE70 <= char <= 0xFE7F:
            # Arabic's marks by themselves (a blank under them) or on a tatweel, as the fonts
            # draw the marks above or below the letters they follow.
            parts = [int(p, 16) for p in unicodedata.decomposition(chr(char)).split()[1:]]
            shapes = [bytes(16) if p == 0x20 else font_glyph(p) for p in parts]
            if shapes and None not in shapes:
                found = bytes(a | b for a, b in zip(*shapes)) if len(shapes) == 2 else shapes[0]
        return found

    offered = json.loads(re.search(r"=\s*(\[.*\])", open(names_js).read()).group(1))
    pages = code_pages(tables_cpp)
    glyphs = {}
    for code, char in enumerate(CP437):
        found = glyph_of(char)
        if found is None:
            sys.exit(f"no font has U+{char:04X} for code {code:02X}h")
        glyphs[char] = found
    boxed = set()
    for name in offered:
        if name in ("CP437", "none"):
            continue
        chars = [c for c in shown_characters(pages[name]) if c not in glyphs]
        found = {c: glyph_of(c) for c in chars if not blank(c)}
        missing = [c for c, g in found.items() if g is None]
        for char in missing:
            found[char] = hex_box(char)
            boxed.add(char)
        glyphs.update(found)
    # 00h and FFh (U+00A0) are blanks under code page 437, as on the PC's screen.
    glyphs[0x20] = glyphs[0xA0] = bytes(16)
    chars = sorted(glyphs)
    with open(out_cpp, "w") as file:
        file.write("// Generated by make_text_font.py from the console fonts named in the build.\n")
        file.write("#include <cstdint>\n\n")
        file.write(f"extern const int fenro_text_glyph_count = {len(chars)};\n")
        file.write(f"extern const uint16_t fenro_text_characters[{len(chars)}] = {{\n")
        for at in range(0, len(chars), 12):
            file.write("    " + ", ".join(f"0x{c:04X}" for c in chars[at:at + 12]) + ",\n")
        file.write("};\n")
        file.write(f"extern const uint8_t fenro_text_glyphs[{len(chars)}][16] = {{\n")
        for char in chars:
            file.write("    {" + ", ".join(f"0x{b:02X}" for b in glyphs[char]) +
                       f"}},  // U+{char:04X}\n")
        file.write("};\n")
    print(f"make_text_font: {len(chars)} glyphs for {len(offered)} code pages, {len(boxed)} of them "
          f"hex digits")


if __name__ == "__main__":
    main()
