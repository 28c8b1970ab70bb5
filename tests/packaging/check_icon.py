#!/usr/bin/env python3
"""Checks the installed scalable icon against the installed PNG icons.

  check_icon.py draw SVG PNG32
      The SVG is well-formed, square (viewBox 0 0 32 32, as wide as high),
      drawn with crisp edges, and made of filled rectangles on the pixel grid
      alone; filled in pixel by pixel it is exactly the 32 x 32 PNG.
  check_icon.py render SVG PNG256
      rsvg-convert draws it at 256 x 256 exactly as the 256 x 256 PNG: every
      pixel the same colour, opaque. Exits 77 (a skip; under CI=true a failure) without rsvg-convert
      (librsvg2-bin).
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from skip import skip  # noqa: E402  (the harnesses' one way to skip)

SVG = "{http://www.w3.org/2000/svg}"


def fail(message):
    print("FAIL:", message, file=sys.stderr)
    sys.exit(1)


def read_png(path):
    """Width, height and rows of (r, g, b, a) of an 8-bit PNG without palette."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(f"{path} is no PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        fail(f"{path}: PNG kind {depth} bit, colour type {colour}, interlace {interlace} not read here")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = previous[x]
            c = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        row = []
        for x in range(width):
            px = line[x * channels:(x + 1) * channels]
            if channels in (1, 2):
                px = bytes([px[0]] * 3) + px[1:]
            row.append(tuple(px) + ((255,) if channels in (1, 3) else ()))
        rows.append(row)
        previous = line
    return width, height, rows


def colour(text, where):
    if not (text and len(text) == 7 and text[0] == "#"):
        fail(f"{where}: fill '{text}' is not #rrggbb")
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5)) + (255,)


def draw(svg_path, png_path):
    root = ET.parse(svg_path).getroot()
    if root.tag != SVG + "svg":
        fail(f"root element is {root.tag}, not an SVG svg")
    view = root.get("viewBox", "").split()
    if view != ["0", "0", "32", "32"]:
        fail(f"viewBox is {root.get('viewBox')!r}, not '0 0 32 32'")
    if root.get("width") != root.get("height"):
        fail(f"width {root.get('width')} and height {root.get('height')} differ")
    if root.get("shape-rendering") != "crispEdges":
        fail("the picture is not drawn with shape-rendering=\"crispEdges\"")
    size = 32
    grid = [[None] * size for _ in range(size)]
    count = 0

    def paint(element, fill):
        nonlocal count
        fill = element.get("fill", fill)
        tag = element.tag[len(SVG):] if element.tag.startswith(SVG) else element.tag
        if tag == "rect":
            try:
                x, y = int(element.get("x", "0")), int(element.get("y", "0"))
                w, h = int(element.get("width")), int(element.get("height"))
            except (TypeError, ValueError):
                fail(f"rect {element.attrib} is not on the pixel grid")
            if w <= 0 or h <= 0 or x < 0 or y < 0 or x + w > size or y + h > size:
                fail(f"rect {element.attrib} leaves the {size} x {size} grid")
            rgba = colour(fill, f"rect {element.attrib}")
            for yy in range(y, y + h):
                for xx in range(x, x + w):
                    grid[yy][xx] = rgba
            count += 1
        elif tag == "g":
            for child in element:
                paint(child, fill)
        elif tag not in ("title", "desc"):
            fail(f"unexpected element {tag}")

    for child in root:
        paint(child, root.get("fill"))
    width, height, png = read_png(png_path)
    if (width, height) != (size, size):
        fail(f"{png_path} is {width} x {height}")
    same_pixels(grid, png, size, size, f"{{count}} pixels differ from {png_path}")
    print(f"{svg_path}: {count} rectangles, the same {size} x {size} pixels as {png_path}")


def same_pixels(drawn, expected, width, height, differ):
    """Fails where drawn is not expected pixel for pixel, naming the first;
    differ says how many, with {count} for the number."""
    wrong = [(x, y) for y in range(height) for x in range(width) if drawn[y][x] != expected[y][x]]
    if wrong:
        x, y = wrong[0]
        fail(differ.format(count=len(wrong)) + f", the first at {x},{y}: "
             f"{drawn[y][x]} against {expected[y][x]}")


def render(svg_path, png_path):
    tool = shutil.which("rsvg-convert")
    if not tool:
        skip("rsvg-convert is not installed (librsvg2-bin)")
    width, height, want = read_png(png_path)
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "render.png")
        subprocess.run([tool, "-w", str(width), "-h", str(height), "-o", out, svg_path], check=True)
        w, h, got = read_png(out)
    if (w, h) != (width, height):
        fail(f"rsvg-convert drew {w} x {h}, not {width} x {height}")
    same_pixels(got, want, width, height,
                f"{{count}} of {width * height} pixels differ from {png_path}")
    print(f"{svg_path} drawn at {width} x {height}: every pixel as in {png_path}")


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("draw", "render"):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    mode, svg_path, png_path = sys.argv[1:]
    for path in (svg_path, png_path):
        if not os.path.isfile(path):
            fail(f"{path} is missing")
    (draw if mode == "draw" else render)(svg_path, png_path)


if __name__ == "__main__":
    main()
