#!/usr/bin/env python3
"""Draws the program's pictures and writes them into resources/.

  aboutback.bmp  300 x 200, 8 bpp, 256-colour palette: the about box's pale
                 background logo, light enough for black and grey text.
  aboutlogo.bmp  32 x 32, 4 bpp, 16 colours: the small logo by the heading.
  mainicon.ico   32 x 32, 16 colours: the application icon, "KOR" / "VAN" /
                 "E" in black pixel letters on bright green in a red border.
  mainicon16.png 16 x 16: the window icon's picture for a title bar, the
                 single large "K" of the Windows programs' 16-px icon.
  icons/hicolor/<N>x<N>/apps/korvane.png
                 the icon enlarged without blurring for the desktop theme.
  icons/hicolor/scalable/apps/korvane.svg
                 the same 32 x 32 pixels as squares in a vector picture, drawn
                 with crisp edges so it stays sharp at any size.
  windows/korvane.ico
                 the icon the Windows programs carry, 32-bit colour at the
                 sizes Windows asks for: 16 and 24 a single large "K" (the
                 three lines would not be legible there), 32 the program
                 icon itself, 48 the same pixels resampled by area, 64, 128
                 and 256 enlarged without blurring (256 stored as PNG).

Only the Python standard library is used, so the output can be made again
anywhere: python3 tools/make_pictures.py
"""

import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RESOURCES = os.path.join(ROOT, "resources")

# Pixel letters, 5 wide and 7 high; '#' is ink.
FONT_5X7 = {
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "0": [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "7": ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
}

# The sixteen colours of the classic VGA palette, in their usual order.
VGA16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, TEAL, SILVER, RED, LIME, YELLOW, AQUA, WHITE = 0, 4, 6, 7, 9, 10, 11, 14, 15


def text_mask(text, scale, gap):
    """The ink of a text in the 5 x 7 letters: a set of (x, y) from (0, 0)."""
    ink = set()
    x0 = 0
    for ch in text:
        if ch != " ":
            for row, bits in enumerate(FONT_5X7[ch]):
                for col, bit in enumerate(bits):
                    if bit == "#":
                        for dy in range(scale):
                            for dx in range(scale):
                                ink.add((x0 + col * scale + dx, row * scale + dy))
        x0 += 5 * scale + gap
    return ink, x0 - gap, 7 * scale


def bmp_bytes(width, height, bpp, palette, pixels):
    """An uncompressed bottom-up BMP with a colour table; pixels[y][x] are indices."""
    per_byte = 8 // bpp
    row_bytes = (width * bpp + 31) // 32 * 4
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray(row_bytes)
        for x in range(width):
            shift = (per_byte - 1 - x % per_byte) * bpp
            row[x // per_byte] |= pixels[y][x] << shift
        rows.append(bytes(row))
    bits = b"".join(rows)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    offset = 14 + 40 + len(table)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, 0, len(bits),
                       3780, 3780, len(palette), 0)  # 3780 pixels a metre: 96 dpi
    head = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    return head + info + table + bits


def ico_bytes(size, palette, pixels):
    """One 4-bpp icon image: its BMP header with doubled height, colour table,
    colour bits, then an all-opaque mask."""
    xor_row = (size * 4 + 31) // 32 * 4
    and_row = (size + 31) // 32 * 4
    xor_rows = []
    for y in range(size - 1, -1, -1):
        row = bytearray(xor_row)
        for x in range(size):
            row[x // 2] |= pixels[y][x] << (4 if x % 2 == 0 else 0)
        xor_rows.append(bytes(row))
    bits = b"".join(xor_rows) + bytes(and_row * size)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(bits), 0, 0, 16, 0)
    image = info + table + bits
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def png_bytes(width, height, rgb_rows):
    """An 8-bit RGB PNG; rgb_rows[y] is a list of (r, g, b)."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rgb_rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def svg_bytes(size, palette, pixels):
    """The pixels as SVG squares on a size x size grid: the commonest colour
    fills the whole picture, every other colour is drawn as rectangles, each
    a run of equal pixels in a row, stretched down over the rows below that
    hold exactly the same run."""
    counts = {}
    for row in pixels:
        for index in row:
            counts[index] = counts.get(index, 0) + 1
    background = max(counts, key=lambda index: (counts[index], -index))
    rects = []  # [x, y, width, height, index], in the order they start
    open_runs = {}  # (x, width, index) -> the rectangle that ended on the row above
    for y, row in enumerate(pixels):
        runs = {}
        x = 0
        while x < size:
            end = x
            while end < size and row[end] == row[x]:
                end += 1
            if row[x] != background:
                key = (x, end - x, row[x])
                rect = open_runs.get(key)
                if rect is None:
                    rect = [x, y, end - x, 0, row[x]]
                    rects.append(rect)
                rect[3] += 1
                runs[key] = rect
            x = end
        open_runs = runs

    def colour(index):
        return "#%02x%02x%02x" % palette[index]

    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        f'<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" '
        f'viewBox="0 0 {size} {size}" shape-rendering="crispEdges">',
        f'  <rect width="{size}" height="{size}" fill="{colour(background)}"/>',
    ]
    for index in sorted({rect[4] for rect in rects}, key=lambda i: (-counts[i], i)):
        lines.append(f'  <g fill="{colour(index)}">')
        for x, y, w, h, i in rects:
            if i == index:
                lines.append(f'    <rect x="{x}" y="{y}" width="{w}" height="{h}"/>')
        lines.append("  </g>")
    lines.append("</svg>")
    return ("\n".join(lines) + "\n").encode("ascii")


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def about_background():
    """A pale sky with a faint emblem: two rings, a cross sight, the name
    across the middle and the year below it. Three tints of one vertical
    gradient; the darkest channel stays near 190, well above text grey."""
    width, height = 300, 200
    levels = 85
    top, bottom, ink = (206, 222, 244), (246, 248, 253), (150, 165, 215)
    tints = (0.0, 0.12, 0.24)
    palette = []
    for tint in tints:
        for g in range(levels):
            palette.append(mix(mix(top, bottom, g / (levels - 1)), ink, tint))
    palette.append((255, 255, 255))  # index 255: unused, keeps 256 entries

    cx, cy = width / 2, height / 2
    name, name_w, name_h = text_mask("KORVANE", 5, 5)
    name_x, name_y = (width - name_w) // 2, int(cy) - name_h // 2
    year, year_w, year_h = text_mask("2047", 3, 3)
    year_x, year_y = (width - year_w) // 2, name_y + name_h + 14

    def tint_at(x, y):
        px, py = x + 0.5, y + 0.5
        r = math.hypot(px - cx, py - cy)
        if (x - name_x, y - name_y) in name or (x - year_x, y - year_y) in year:
            return 2
        # Rings with a softer rim a pixel wide.
        for inner, outer in ((84.0, 92.0), (72.0, 74.0)):
            if inner <= r <= outer:
                return 2 if inner + 1 <= r <= outer - 1 else 1
        # A cross sight inside the inner ring, broken around the name.
        if r < 72.0 and not (name_y - 6 <= y < name_y + name_h + 6 and abs(px - cx) < 120):
            if abs(px - cx) < 1.0 or abs(py - cy) < 1.0:
                return 1
        # Faint wings either side of the rings.
        if abs(py - cy) < 3.0 and 94.0 <= abs(px - cx) <= 146.0:
            return 1
        return 0

    pixels = []
    for y in range(height):
        g = round(y * (levels - 1) / (height - 1))
        pixels.append([tint_at(x, y) * levels + g for x in range(width)])
    return bmp_bytes(width, height, 8, palette, pixels)


def about_logo():
    """A navy badge with an aqua ring and a yellow K."""
    size = 32
    k, k_w, k_h = text_mask("K", 3, 0)
    kx, ky = (size - k_w) // 2 + 1, (size - k_h) // 2
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            px, py = x + 0.5 - 16, y + 0.5 - 16
            r = math.hypot(px, py)
            corner = max(abs(px), abs(py))
            if corner > 15.0:
                colour = SILVER
            elif (x - kx, y - ky) in k:
                colour = YELLOW
            elif 12.5 <= r <= 14.5:
                colour = AQUA
            elif r > 14.5:
                colour = TEAL
            else:
                colour = NAVY
            row.append(colour)
        pixels.append(row)
    return bmp_bytes(size, size, 4, VGA16, pixels)


def icon_pixels():
    """Black 5 x 7 letters, three lines, on bright green inside a red border."""
    size = 32
    pixels = [[LIME] * size for _ in range(size)]
    for i in range(size):
        pixels[0][i] = pixels[size - 1][i] = pixels[i][0] = pixels[i][size - 1] = RED
    lines = ("KOR", "VAN", "E")
    line_gap = 3
    block_h = 7 * len(lines) + line_gap * (len(lines) - 1)
    y0 = (size - block_h + 1) // 2
    _, full_w, _ = text_mask(lines[0], 1, 2)
    x0 = (size - full_w + 1) // 2
    for n, text in enumerate(lines):
        ink, _, _ = text_mask(text, 1, 2)
        for (x, y) in ink:
            pixels[y0 + n * (7 + line_gap) + y][x0 + x] = BLACK
    return pixels


def small_icon_pixels(size, scale):
    """A single black "K" on bright green in the red border, for the sizes
    at which the three lines of letters would blur into one."""
    pixels = [[LIME] * size for _ in range(size)]
    for i in range(size):
        pixels[0][i] = pixels[size - 1][i] = pixels[i][0] = pixels[i][size - 1] = RED
    ink, ink_w, ink_h = text_mask("K", scale, 0)
    x0, y0 = (size - ink_w + 1) // 2, (size - ink_h) // 2
    for (x, y) in ink:
        pixels[y0 + y][x0 + x] = BLACK
    return [[VGA16[index] for index in row] for row in pixels]


def resampled(rows, size):
    """An RGB picture scaled to size x size, each new pixel the mean of the
    old pixels it covers, weighted by how much of each it covers."""
    old = len(rows)
    step = old / size

    def spans(i):
        """(old index, share) of the old pixels new pixel i covers."""
        start, end = i * step, (i + 1) * step
        return [(j, min(end, j + 1) - max(start, j))
                for j in range(int(start), min(old, math.ceil(end)))
                if min(end, j + 1) > max(start, j)]

    result = []
    for y in range(size):
        row = []
        for x in range(size):
            total = [0.0, 0.0, 0.0]
            weight = 0.0
            for oy, wy in spans(y):
                for ox, wx in spans(x):
                    for c in range(3):
                        total[c] += rows[oy][ox][c] * wy * wx
                    weight += wy * wx
            row.append(tuple(round(t / weight) for t in total))
        result.append(row)
    return result


def enlarged(rows, factor):
    return [[rows[y // factor][x // factor] for x in range(len(rows) * factor)]
            for y in range(len(rows) * factor)]


def icon_image_32bpp(rows):
    """One opaque icon image in 32-bit colour: the BMP header with doubled
    height, the bottom-up BGRA rows, then an all-opaque mask."""
    size = len(rows)
    colour = b"".join(bytes(c for (r, g, b) in rows[y] for c in (b, g, r, 255))
                      for y in range(size - 1, -1, -1))
    mask = bytes((size + 31) // 32 * 4 * size)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(colour) + len(mask),
                       0, 0, 0, 0)
    return info + colour + mask


def windows_icon_bytes(icon):
    """The icon at every size Windows asks for, as one .ico file."""
    rows = [[VGA16[index] for index in row] for row in icon]
    images = [(16, icon_image_32bpp(small_icon_pixels(16, 2))),
              (24, icon_image_32bpp(small_icon_pixels(24, 3))),
              (32, icon_image_32bpp(rows)),
              (48, icon_image_32bpp(resampled(rows, 48))),
              (64, icon_image_32bpp(enlarged(rows, 2))),
              (128, icon_image_32bpp(enlarged(rows, 4))),
              (256, png_bytes(256, 256, enlarged(rows, 8)))]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, data = b"", b""
    for size, image in images:
        # A size of 256 is written as 0 in the directory.
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image),
                               offset + len(data))
        data += image
    return directory + entries + data


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    print(os.path.relpath(path, ROOT), len(data), "bytes")


def main():
    write(os.path.join(RESOURCES, "aboutback.bmp"), about_background())
    write(os.path.join(RESOURCES, "aboutlogo.bmp"), about_logo())
    icon = icon_pixels()
    write(os.path.join(RESOURCES, "mainicon.ico"), ico_bytes(32, VGA16, icon))
    write(os.path.join(RESOURCES, "mainicon16.png"), png_bytes(16, 16, small_icon_pixels(16, 2)))
    for n in (32, 64, 128, 256):
        factor = n // 32
        rows = [[VGA16[icon[y // factor][x // factor]] for x in range(n)] for y in range(n)]
        write(os.path.join(RESOURCES, "icons", "hicolor", f"{n}x{n}", "apps", "korvane.png"),
              png_bytes(n, n, rows))
    write(os.path.join(RESOURCES, "icons", "hicolor", "scalable", "apps", "korvane.svg"),
          svg_bytes(32, VGA16, icon))
    write(os.path.join(RESOURCES, "windows", "korvane.ico"), windows_icon_bytes(icon))


if __name__ == "__main__":
    main()
