#!/usr/bin/env python3
"""Draws the viewer's icons as 64x64 RGBA PNG files beside this script.

brisca.png         the program icon: an open guide book with a keypad key
brisca-shown.png   tray icon while the window is on screen (full colour)
brisca-hidden.png  tray icon while the window is hidden in the tray (grey, faded)

Only the standard library is used (zlib and struct write the PNG), so the
icons can be redrawn on any machine: python3 res/icons/make_icons.py
"""

import os
import struct
import zlib

SIZE = 64
SAMPLES = 4  # supersampling per axis, for smooth edges


def inside_polygon(x, y, points):
    """Even-odd rule: is the point inside the closed polygon?"""
    result = False
    j = len(points) - 1
    for i, (xi, yi) in enumerate(points):
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


def rounded_rect(x0, y0, x1, y1, r):
    def test(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return test


def polygon(points):
    return lambda x, y: inside_polygon(x, y, points)


def band(x0, y0, x1, y1, width):
    """A straight stroke from (x0, y0) to (x1, y1)."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def test(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
    return test


# Shapes in drawing order, each with its colour (R, G, B, A).
COVER = (32, 84, 140, 255)
PAGE = (250, 247, 236, 255)
SPINE = (20, 56, 98, 255)
LINE = (120, 130, 150, 255)
LINK = (40, 90, 210, 255)
KEY = (214, 64, 52, 255)
KEY_TEXT = (255, 255, 255, 255)


def book_shapes():
    shapes = [
        (rounded_rect(4, 12, 60, 54, 4), COVER),
        (polygon([(8, 14), (31, 17), (31, 51), (8, 48)]), PAGE),
        (polygon([(33, 17), (56, 14), (56, 48), (33, 51)]), PAGE),
        (band(32, 16, 32, 52, 2.2), SPINE),
    ]
    # Text lines on the left page; the right page holds a link line in blue.
    for i, y in enumerate((22, 27, 32, 37, 42)):
        shapes.append((band(12, y + i * 0.1, 27, y + 0.6 + i * 0.1, 1.6), LINE))
    for y in (22, 27):
        shapes.append((band(37, y + 0.6, 52, y, 1.6), LINE))
    shapes.append((band(37, 32.6, 48, 32, 1.8), LINK))
    # A keypad key in the lower right corner: the viewer is worked from the keypad.
    shapes.append((rounded_rect(38, 36, 62, 60, 5), KEY))
    # The "+" printed on the key (the text-size key).
    shapes.append((band(44, 48, 56, 48, 3.2), KEY_TEXT))
    shapes.append((band(50, 42, 50, 54, 3.2), KEY_TEXT))
    return shapes


def faded(colour):
    r, g, b, a = colour
    grey = int(0.3 * r + 0.59 * g + 0.11 * b)
    grey = int(grey * 0.6 + 160 * 0.4)
    return (grey, grey, grey, int(a * 0.75))


def render(shapes):
    pixels = []
    step = 1.0 / SAMPLES
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) * step
                    y = py + (sy + 0.5) * step
                    colour = None
                    for test, c in shapes:
                        if test(x, y):
                            colour = c
                    if colour is not None:
                        a = colour[3] / 255.0
                        acc[0] += colour[0] * a
                        acc[1] += colour[1] * a
                        acc[2] += colour[2] * a
                        acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha > 0:
                rgb = [int(round(acc[i] / acc[3])) for i in range(3)]
            else:
                rgb = [0, 0, 0]
            row.append((rgb[0], rgb[1], rgb[2], int(round(alpha * 255))))
        pixels.append(row)
    return pixels


def write_png(path, pixels):
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
           chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    shapes = book_shapes()
    full = render(shapes)
    write_png(os.path.join(here, "brisca.png"), full)
    write_png(os.path.join(here, "brisca-shown.png"), full)
    write_png(os.path.join(here, "brisca-hidden.png"),
              render([(test, faded(c)) for test, c in shapes]))


if __name__ == "__main__":
    main()
