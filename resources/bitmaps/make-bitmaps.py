#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws Tarnwick's bitmaps and writes them as XPM files beside this script.

The tool bar images sit on the tool bar's light grey, the drive and folder
images on the white of the lists that show them; the program icon has a
transparent ground. Every image keeps to the sixteen colours of the classic
VGA palette, so it looks the same on any display.

    make-bitmaps.py              rewrite the .xpm files
    make-bitmaps.py --preview    also write 8x enlargements and a 1x sheet as PNG
                                 into a folder under the system's temporary folder
"""

import argparse
import os
import struct
import sys
import tempfile
import zlib

sys.dont_write_bytecode = True  # keep the source folder free of caches
from bitmap_art import ART  # noqa: E402

# The sixteen colours. The letters are the keys of the drawings in bitmap_art
# and of the XPM files; '.' is the image's ground and ' ' is transparent.
PALETTE = {
    "K": "#000000", "W": "#FFFFFF", "L": "#C0C0C0", "D": "#808080",
    "R": "#FF0000", "r": "#800000", "G": "#00FF00", "g": "#008000",
    "B": "#0000FF", "b": "#000080", "Y": "#FFFF00", "y": "#808000",
    "C": "#00FFFF", "c": "#008080", "M": "#FF00FF", "m": "#800080",
}
GROUNDS = {"grey": "L", "white": "W", "none": " "}

# Name, width, height, ground, as the program loads them.
BITMAPS = [
    ("PRINTICON", 28, 22, "grey"),
    ("HELPICON", 28, 24, "grey"),
    ("EXITICON", 28, 24, "grey"),
    ("OPTICON", 28, 24, "grey"),
    ("EYEICON", 28, 24, "grey"),
    ("DRIVE", 32, 24, "white"),
    ("SINGLEFOLDER", 16, 15, "white"),
    ("OPENFOLDER", 16, 15, "white"),
    ("TARNWICK", 32, 32, "none"),
]


def Resolve(name, width, height, ground):
    """Turns a drawing into rows of palette keys, checking its size and colours."""
    rows = ART[name]()
    if len(rows) != height:
        sys.exit(f"{name}: {len(rows)} rows, want {height}")
    key = GROUNDS[ground]
    out = []
    for y, row in enumerate(rows):
        if len(row) != width:
            sys.exit(f"{name}: row {y} has {len(row)} pixels, want {width}")
        line = row.replace(".", key)
        for x, ch in enumerate(line):
            if ch != " " and ch not in PALETTE:
                sys.exit(f"{name}: unknown colour {ch!r} at {x},{y}")
            if ch == " " and ground != "none":
                sys.exit(f"{name}: transparent pixel at {x},{y} on an opaque ground")
        out.append(line)
    # The ground must reach every edge, so the image sits cleanly on its strip or list.
    edge = out[0] + out[-1] + "".join(r[0] + r[-1] for r in out)
    if set(edge) - {key}:
        sys.exit(f"{name}: the drawing touches the edge")
    return out


def WriteXpm(path, name, rows):
    """Writes rows of palette keys as an XPM image whose array is named NAME_xpm."""
    used = sorted({ch for row in rows for ch in row})
    lines = ["/* XPM */", f"static const char *const {name}_xpm[] = {{"]
    lines.append(f'"{len(rows[0])} {len(rows)} {len(used)} 1",')
    for ch in used:
        lines.append(f'"{ch} c {PALETTE[ch] if ch != " " else "None"}",')
    lines += [f'"{row}",' for row in rows]
    lines[-1] = lines[-1].rstrip(",")
    lines.append("};")
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def Rgb(ch, x, y):
    """The colour of one key; transparency shows as a checkerboard."""
    if ch == " ":
        return (0xE0, 0xE0, 0xE0) if (x // 4 + y // 4) % 2 else (0xA8, 0xB8, 0xC8)
    v = int(PALETTE[ch][1:], 16)
    return (v >> 16, (v >> 8) & 0xFF, v & 0xFF)


def WritePng(path, pixels):
    """Writes a list of rows of (r, g, b) as an 8-bit RGB PNG."""
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)

    def Chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + Chunk(b"IHDR", header))
        f.write(Chunk(b"IDAT", zlib.compress(raw, 9)) + Chunk(b"IEND", b""))


def Colours(rows):
    """Rows of palette keys as rows of (r, g, b)."""
    return [[Rgb(ch, x, y) for x, ch in enumerate(row)] for y, row in enumerate(rows)]


def Enlarge(pixels, scale):
    """Rows of colours with each pixel grown into a scale x scale block."""
    return [[p for p in row for _ in range(scale)] for row in pixels for _ in range(scale)]


def Button(rows):
    """A raised tool bar button of 34 x 28 holding a 28-wide image, drawn as the bar does."""
    w, h, d = 34, 28, 2
    px = [[Rgb("L", 0, 0)] * w for _ in range(h)]
    for x in range(w):
        px[0][x] = px[h - 1][x] = Rgb("K", 0, 0)
    for y in range(h):
        px[y][0] = px[y][w - 1] = Rgb("K", 0, 0)
    for y, row in enumerate(rows[: h - 2 * d]):
        for x, ch in enumerate(row[: w - 2 * d]):
            px[y + d][x + d] = Rgb(ch, x, y)
    for y in range(1, h - 1):
        px[y][1] = Rgb("W", 0, 0)
        px[y][w - 2] = px[y][w - 3] = Rgb("D", 0, 0)
    for x in range(1, w - 1):
        px[1][x] = Rgb("W", 0, 0)
        px[h - 2][x] = px[h - 3][x] = Rgb("D", 0, 0)
    return px


def Sheet(images):
    """A 1x sheet: the tool bar as the program lays it out, then the list images."""
    grey, white = Rgb("L", 0, 0), Rgb("W", 0, 0)
    width, height = 240, 110
    px = [[grey] * width for _ in range(34)] + [[white] * width for _ in range(height - 34)]
    order = [("OPTICON", 10), ("EYEICON", 48), ("PRINTICON", 86), ("HELPICON", 124),
             ("EXITICON", 162)]
    for name, x0 in order:
        for y, row in enumerate(Button(images[name])):
            px[3 + y][x0: x0 + len(row)] = row
    spots = [("DRIVE", 4, 40), ("SINGLEFOLDER", 60, 44), ("OPENFOLDER", 60, 62),
             ("TARNWICK", 110, 40)]
    for name, x0, y0 in spots:
        for y, row in enumerate(images[name]):
            for x, ch in enumerate(row):
                if ch != " ":
                    px[y0 + y][x0 + x] = Rgb(ch, x, y)
    return px


def main():
    parser = argparse.ArgumentParser(description="Draw Tarnwick's bitmaps as XPM files.")
    parser.add_argument("--preview", action="store_true",
                        help="also write PNG enlargements to a temporary folder")
    args = parser.parse_args()
    here = os.path.dirname(os.path.abspath(__file__))
    images = {}
    for name, width, height, ground in BITMAPS:
        images[name] = Resolve(name, width, height, ground)
        WriteXpm(os.path.join(here, name + ".xpm"), name, images[name])
    if args.preview:
        out = os.path.join(tempfile.gettempdir(), "tarnwick-bitmaps")
        os.makedirs(out, exist_ok=True)
        for name, rows in images.items():
            WritePng(os.path.join(out, name + ".png"), Enlarge(Colours(rows), 8))
        sheet = Sheet(images)
        WritePng(os.path.join(out, "sheet-1x.png"), sheet)
        WritePng(os.path.join(out, "sheet-3x.png"), Enlarge(sheet, 3))
        print(out)


if __name__ == "__main__":
    main()
