#!/usr/bin/env python3
"""Makes what lets the site install as an app: its icons, drawn from the letter F of the page's
text font as the editor shows dots; the web app manifest; and the service worker, with the
site's files and a version made of their contents.
Usage: make_app.py SITE_DIR SERVICE_WORKER.js FONT.psf.gz FILE...
(FILE: the site's other files, by their names in SITE_DIR.)
"""
import gzip
import hashlib
import json
import os
import struct
import sys
import zlib

ICON_SIZES = (192, 512)
BLUE = (0x00, 0x00, 0xAA)   # the message box's blue
WHITE = (0xFF, 0xFF, 0xFF)


def glyph_f(path):
    """The rows of F from a PSF 1 font (8 dots wide), found by its Unicode table."""
    data = gzip.open(path).read()
    if data[:2] != b"\x36\x04" or not data[2] & 2:
        sys.exit(f"{path}: not a PSF 1 font with a Unicode table")
    height = data[3]
    count = 512 if data[2] & 1 else 256
    table = data[4 + count * height:]
    glyph = 0
    for at in range(0, len(table) - 1, 2):
        code = table[at] | table[at + 1] << 8
        if code == 0xFFFF:
            glyph += 1
        elif code == ord("F"):
            return data[4 + glyph * height:4 + (glyph + 1) * height]
    sys.exit(f"{path}: no F")


def png(width, height, pixels):
    """An RGB PNG of rows of (r, g, b); Python's zlib packs it (the web build has no libpng)."""
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon(size, rows):
    """The glyph's lit dots as squares with a gap between them, centred, inside the middle 80 %
    a maskable icon keeps."""
    lit = [(x, y) for y, bits in enumerate(rows) for x in range(8) if bits & (0x80 >> x)]
    left = min(x for x, _ in lit)
    top = min(y for _, y in lit)
    columns = max(x for x, _ in lit) - left + 1
    lines = max(y for _, y in lit) - top + 1
    dot = int(size * 0.62) // max(columns, lines)
    gap = max(1, dot // 10)
    x0 = (size - columns * dot) // 2
    y0 = (size - lines * dot) // 2
    pixels = [[BLUE] * size for _ in range(size)]
    for x, y in lit:
        px = x0 + (x - left) * dot
        py = y0 + (y - top) * dot
        for yy in range(py + gap, py + dot - gap):
            pixels[yy][px + gap:px + dot - gap] = [WHITE] * (dot - 2 * gap)
    return png(size, size, pixels)


def main():
    site, worker, font, files = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    rows = glyph_f(font)
    icons = []
    for size in ICON_SIZES:
        name = f"icon-{size}.png"
        with open(os.path.join(site, name), "wb") as file:
            file.write(icon(size, rows))
        icons.append({"src": name, "sizes": f"{size}x{size}", "type": "image/png",
                      "purpose": "any maskable"})
    manifest = {
        "name": "FENRO font editor",
        "short_name": "FENRO",
        "description": "An editor for dot-pattern fonts of 24 x 16 dots, on a small PC of its own",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "background_color": "#1c1c1c",
        "theme_color": "#0000aa",
        "icons": icons,
    }
    with open(os.path.join(site, "manifest.webmanifest"), "w", encoding="utf-8") as file:
        json.dump(manifest, file, indent=2)
    cached = ["./"] + files + ["manifest.webmanifest"] + [each["src"] for each in icons]
    version = hashlib.sha256()
    for name in files + ["manifest.webmanifest"] + [each["src"] for each in icons]:
        with open(os.path.join(site, name), "rb") as file:
            version.update(name.encode() + b"\0" + file.read())
    with open(worker, encoding="utf-8") as file:
        code = file.read()
    code = (code.replace("{{{ VERSION }}}", version.hexdigest()[:16])
            .replace("{{{ FILES }}}", json.dumps(cached)))
    with open(os.path.join(site, "service-worker.js"), "w", encoding="utf-8") as file:
        file.write(code)


main()
