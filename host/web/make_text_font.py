#!/usr/bin/env python3
"""Writes the page's text-mode font: an 8 x 16 glyph for every character the text screen can show
under any code page the page offers, taken by its Unicode character from console fonts with
Unicode tables (PSF 1 or 2, gzipped), the first font that has the character (or a near form of
it) giving its glyph, so that the VGA fonts named first give the screen one look.
The characters are those of the code pages' tables made at build time (make_code_page_tables),
with code page 437's pictures for the control codes; a page with a character no font has is not
offered for the screen. Writes the glyphs as C++ and the pages the screen offers as a script.
Usage: make_text_font.py OUT.cpp OUT.js CODE_PAGES.cpp CODE_PAGES.js FONT.psf.gz...
"""
import gzip
import json
import re
import struct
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
# Pictures some fonts draw only in a near form: the pointers as the filled triangles.
NEAR = {0x25BA: 0x25B6, 0x25C4: 0x25C0}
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
    return unicodedata.category(chr(char)) in ("Cc", "Cf", "Zs")


def main():
    out_cpp, out_js, tables_cpp, names_js = sys.argv[1:5]
    fonts = [read_psf(path) for path in sys.argv[5:]]

    def glyph_of(char):
        return next((f[c] for f in fonts for c in (char, NEAR.get(char)) if c in f), None)

    offered = json.loads(re.search(r"=\s*(\[.*\])", open(names_js).read()).group(1))
    pages = code_pages(tables_cpp)
    glyphs = {}
    for code, char in enumerate(CP437):
        found = glyph_of(char)
        if found is None:
            sys.exit(f"no font has U+{char:04X} for code {code:02X}h")
        glyphs[char] = found
    shown = ["CP437"]
    left_out = []
    for name in offered:
        if name in ("CP437", "none"):
            continue
        chars = [c for c in shown_characters(pages[name]) if c not in glyphs]
        found = {c: glyph_of(c) for c in chars if not blank(c)}
        if any(g is None for g in found.values()):
            left_out.append(name)
            continue
        glyphs.update(found)
        shown.append(name)
    shown.append("none")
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
    with open(out_js, "w") as file:
        file.write("// Made by make_text_font.py: the code pages whose every character the page's "
                   "text font has.\n")
        file.write(f"var FENRO_SCREEN_CODE_PAGES = {json.dumps(shown)};\n")
    print(f"make_text_font: {len(chars)} glyphs; {len(shown)} code pages for the screen; "
          f"left out for characters no font has: {' '.join(left_out)}")


main()
