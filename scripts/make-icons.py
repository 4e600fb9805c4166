#!/usr/bin/env python3
"""Draws the Tessik icon and writes the PNG sizes plus the raw 32x32 RGBA
pixels that the program embeds as its default window icon. icon.png, the
largest, is the one image the build scales to the desktop's icon sizes.

Run from the repository root: python3 scripts/make-icons.py
"""
import math
import struct
import zlib
from pathlib import Path

ACCENT = (0x2B, 0x6C, 0xE4)
LIGHT = (0xFF, 0xFF, 0xFF)


def pixel(x, y, size):
    """A rounded square in the accent colour with a white "T"."""
    u, v = (x + 0.5) / size, (y + 0.5) / size
    corner = 0.22
    dx = max(corner - u, 0, u - (1 - corner))
    dy = max(corner - v, 0, v - (1 - corner))
    edge = corner - math.hypot(dx, dy)
    alpha = max(0.0, min(1.0, edge * size + 0.5))
    if alpha == 0:
        return (0, 0, 0, 0)
    bar = 0.24 <= v <= 0.38 and 0.22 <= u <= 0.78
    stem = 0.38 < v <= 0.80 and 0.42 <= u <= 0.58
    colour = LIGHT if bar or stem else ACCENT
    return colour + (round(alpha * 255),)


def rgba(size):
    return bytes(c for y in range(size) for x in range(size) for c in pixel(x, y, size))


def png(size):
    raw = rgba(size)
    rows = b"".join(b"\x00" + raw[y * size * 4:(y + 1) * size * 4] for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def main():
    out = Path("icons")
    out.mkdir(exist_ok=True)
    for name, size in (("32x32.png", 32), ("128x128.png", 128), ("128x128@2x.png", 256), ("icon.png", 512)):
        (out / name).write_bytes(png(size))
    (out / "32x32.rgba").write_bytes(rgba(32))


if __name__ == "__main__":
    main()
