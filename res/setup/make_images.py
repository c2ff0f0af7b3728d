#!/usr/bin/env python3
"""Draws the installer's pictures as 16-colour PNG files beside this script.

setup-banner.png  627x128, drawn at the top-left of the installer's navy window;
                  its black pixels let the navy show through (the window ORs
                  the picture onto its background)
setup-icon.png    32x32, the installer's window icon

Only the standard library is used: python3 res/setup/make_images.py
"""

import os
import struct
import zlib

# The 16 colours of the classic Windows palette.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)

# 5x7 capitals for the banner's caption.
FONT = {
    "B": ["1111.", "1...1", "1...1", "1111.", "1...1", "1...1", "1111."],
    "R": ["1111.", "1...1", "1...1", "1111.", "1.1..", "1..1.", "1...1"],
    "I": ["11111", "..1..", "..1..", "..1..", "..1..", "..1..", "11111"],
    "S": [".1111", "1....", "1....", ".111.", "....1", "....1", "1111."],
    "C": [".1111", "1....", "1....", "1....", "1....", "1....", ".1111"],
    "A": [".111.", "1...1", "1...1", "11111", "1...1", "1...1", "1...1"],
    "E": ["11111", "1....", "1....", "1111.", "1....", "1....", "11111"],
    "T": ["11111", "..1..", "..1..", "..1..", "..1..", "..1..", "..1.."],
    "U": ["1...1", "1...1", "1...1", "1...1", "1...1", "1...1", ".111."],
    "P": ["1111.", "1...1", "1...1", "1111.", "1....", "1....", "1...."],
    " ": ["....."] * 7,
}


def write_png(path, width, height, pixels, transparent_black=False):
    """pixels: rows of palette indices; written as 4-bit indexed colour."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for x in range(0, width, 2):
            hi = row[x]
            lo = row[x + 1] if x + 1 < width else 0
            raw.append((hi << 4) | lo)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 4, 3, 0, 0, 0))
    png += chunk(b"PLTE", bytes(c for rgb in PALETTE for c in rgb))
    if transparent_black:
        png += chunk(b"tRNS", b"\x00")
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def canvas(width, height, colour=BLACK):
    return [[colour] * width for _ in range(height)]


def fill_rect(img, x0, y0, x1, y1, colour):
    for y in range(max(y0, 0), min(y1, len(img))):
        for x in range(max(x0, 0), min(x1, len(img[0]))):
            img[y][x] = colour


def fill_circle(img, cx, cy, r, colour):
    for y in range(cy - r, cy + r + 1):
        for x in range(cx - r, cx + r + 1):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r and 0 <= y < len(img) and 0 <= x < len(img[0]):
                img[y][x] = colour


def card(img, x, y, w, h, suit_colour, pips):
    fill_rect(img, x, y, x + w, y + h, SILVER)
    fill_rect(img, x + 2, y + 2, x + w - 2, y + h - 2, WHITE)
    step = h // (pips + 1)
    for i in range(pips):
        fill_circle(img, x + w // 2, y + step * (i + 1), 7, suit_colour)
        fill_circle(img, x + w // 2, y + step * (i + 1), 3, YELLOW)


def text(img, x, y, words, scale, colour):
    for ch in words:
        glyph = FONT[ch]
        for gy, line in enumerate(glyph):
            for gx, bit in enumerate(line):
                if bit == "1":
                    fill_rect(img, x + gx * scale, y + gy * scale,
                              x + (gx + 1) * scale, y + (gy + 1) * scale, colour)
        x += 6 * scale


def banner():
    width, height = 627, 128
    img = canvas(width, height)
    # Stripes that fade into the window's navy towards the right.
    for i, colour in enumerate([BLUE, TEAL, AQUA]):
        fill_rect(img, 0, 112 + i * 4, width - i * 160, 114 + i * 4, colour)
    card(img, 16, 14, 56, 88, RED, 3)
    card(img, 52, 22, 56, 88, GREEN, 2)
    card(img, 88, 30, 56, 80, BLUE, 1)
    text(img, 170, 24, "BRISCA", 8, WHITE)
    text(img, 172, 86, "SETUP", 3, YELLOW)
    return width, height, img


def icon():
    img = canvas(32, 32, BLACK)
    card(img, 2, 4, 16, 24, RED, 1)
    card(img, 12, 2, 18, 28, BLUE, 1)
    fill_rect(img, 6, 26, 28, 30, YELLOW)
    return 32, 32, img


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write_png(os.path.join(here, "setup-banner.png"), *banner())
    write_png(os.path.join(here, "setup-icon.png"), *icon(), transparent_black=True)
