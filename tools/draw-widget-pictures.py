#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the SyncControlWidget's pictures (24-bit PNG, no alpha) with the standard library.

face.png (32 x 32): the face shown on a form in the designer, two windows kept in step.
toolbox.png (16 x 15): the designer's toolbox picture, the two arrows alone.
Usage: tools/draw-widget-pictures.py corvalen/widgets/pictures
"""
import math
import struct
import sys
import zlib

PAPER = (0xF4, 0xF1, 0xE6)
INK = (0x4A, 0x5A, 0x6C)
BLUE = (0x2F, 0x6F, 0xB5)
ORANGE = (0xE0, 0x7B, 0x00)
WHITE = (0xFF, 0xFF, 0xFF)
SAMPLES = 8  # per pixel and axis


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def frame(x0, y0, x1, y1, width):
    inner = rect(x0 + width, y0 + width, x1 - width, y1 - width)
    outer = rect(x0, y0, x1, y1)
    return lambda x, y: outer(x, y) and not inner(x, y)


def arc(cx, cy, radius, width, start, end):
    """A ring segment from `start` to `end` degrees, clockwise, 0 at three o'clock."""
    def inside(x, y):
        if abs(math.hypot(x - cx, y - cy) - radius) > width / 2:
            return False
        angle = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return (angle - start) % 360 <= (end - start) % 360
    return inside


def triangle(a, b, c):
    def side(p, q, x, y):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
    def inside(x, y):
        s = [side(a, b, x, y), side(b, c, x, y), side(c, a, x, y)]
        return all(v >= 0 for v in s) or all(v <= 0 for v in s)
    return inside


def arrow_head(cx, cy, radius, angle, size):
    """A head at `angle` on the circle, pointing clockwise along it."""
    t = math.radians(angle)
    px, py = cx + radius * math.cos(t), cy + radius * math.sin(t)
    nx, ny = math.cos(t), math.sin(t)
    tx, ty = -ny, nx
    return triangle((px + nx * size, py + ny * size), (px - nx * size, py - ny * size),
                    (px + tx * size * 1.3, py + ty * size * 1.3))


def arrows(cx, cy, radius, width, colours):
    shapes = []
    for (start, end), colour in zip(((-70, 40), (110, 220)), colours):
        shapes.append((arc(cx, cy, radius, width, start, end), colour))
        shapes.append((arrow_head(cx, cy, radius, end, width * 1.9), colour))
    return shapes


def render(width, height, shapes):
    rows = []
    for py in range(height):
        row = bytearray([0])  # filter type: none
        for px in range(width):
            total = [0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / width
                    y = (py + (sy + 0.5) / SAMPLES) / height
                    colour = PAPER
                    for inside, c in shapes:
                        if inside(x, y):
                            colour = c
                    for i in range(3):
                        total[i] += colour[i]
            row += bytes(round(v / SAMPLES ** 2) for v in total)
        rows.append(bytes(row))
    return rows


def write_png(path, width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8-bit RGB
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                  chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def main(folder):
    # Coordinates are fractions of the picture's width and height.
    face = [
        (frame(0.02, 0.02, 0.98, 0.98, 0.05), INK),
        (rect(0.12, 0.14, 0.47, 0.43), INK), (rect(0.145, 0.165, 0.445, 0.405), WHITE),
        (rect(0.145, 0.165, 0.445, 0.23), BLUE),
        (rect(0.53, 0.57, 0.88, 0.86), INK), (rect(0.555, 0.595, 0.855, 0.835), WHITE),
        (rect(0.555, 0.595, 0.855, 0.66), BLUE),
    ] + arrows(0.5, 0.5, 0.33, 0.075, (ORANGE, ORANGE))
    write_png(f"{folder}/face.png", 32, 32, render(32, 32, face))
    toolbox = arrows(0.5, 0.5, 0.34, 0.13, (BLUE, ORANGE))
    write_png(f"{folder}/toolbox.png", 16, 15, render(16, 15, toolbox))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
