#!/usr/bin/env python3
"""Draws the program's icon, a cup of lot sticks, into kestavo.ico.

Three images (16, 32 and 48 pixels) in the 16 colours of the standard palette, with a
transparency mask. The picture is described in unit coordinates and sampled at each pixel's
centre, so every size is drawn from the same shapes. Run: python3 make_icon.py [output.ico]
"""
import struct
import sys

PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, MAROON, OLIVE, RED, YELLOW, WHITE = 0, 1, 3, 9, 11, 15
TRANSPARENT = None

# Sticks: (bottom x, top x, top y) in unit coordinates; the middle one is drawn out furthest.
STICKS = [(0.40, 0.13, 0.18), (0.45, 0.31, 0.09), (0.50, 0.50, 0.02), (0.55, 0.69, 0.09),
          (0.60, 0.87, 0.18)]
STICK_BOTTOM = 0.62
TIP = 0.10  # length of the red tip, along y
CUP_TOP, CUP_BOTTOM = 0.46, 0.97
CUP_TOP_HALF, CUP_BOTTOM_HALF = 0.25, 0.20  # half widths
BANDS = [(0.56, 0.62), (0.84, 0.89)]


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    cx, cy = ax + t * dx, ay + t * dy
    return ((px - cx) ** 2 + (py - cy) ** 2) ** 0.5, t


def cup_half_width(y):
    t = (y - CUP_TOP) / (CUP_BOTTOM - CUP_TOP)
    return CUP_TOP_HALF + (CUP_BOTTOM_HALF - CUP_TOP_HALF) * t


def pixel(size, x, y):
    px, py = (x + 0.5) / size, (y + 0.5) / size
    one = 1.0 / size  # one pixel in unit coordinates
    colour = TRANSPARENT
    stick_half = {16: 0.5, 32: 0.9, 48: 1.3}[size] * one
    for bottom_x, top_x, top_y in STICKS:
        distance, _ = segment_distance(px, py, bottom_x, STICK_BOTTOM, top_x, top_y)
        if distance <= stick_half + one * (1 if size >= 32 else 0):
            if distance > stick_half:
                colour = OLIVE
            elif py < top_y + TIP:
                colour = RED
            else:
                colour = YELLOW
    if CUP_TOP <= py <= CUP_BOTTOM:
        half = cup_half_width(py)
        offset = abs(px - 0.5)
        if offset <= half:
            edge = min(half - offset, py - CUP_TOP, CUP_BOTTOM - py)
            if edge < one:
                colour = BLACK
            elif any(low <= py <= high for low, high in BANDS):
                colour = YELLOW
            elif px - (0.5 - half) < half * 0.6:
                colour = RED  # the lit side
            else:
                colour = MAROON
    return colour


def image(size):
    rows = [[pixel(size, x, y) for x in range(size)] for y in range(size)]
    xor_stride = (size // 2 + 3) // 4 * 4
    and_stride = ((size + 7) // 8 + 3) // 4 * 4
    xor_data, and_data = bytearray(), bytearray()
    for row in reversed(rows):  # bottom-up
        line = bytearray(xor_stride)
        mask = bytearray(and_stride)
        for x, colour in enumerate(row):
            index = 0 if colour is TRANSPARENT else colour
            line[x // 2] |= index << (0 if x % 2 else 4)
            if colour is TRANSPARENT:
                mask[x // 8] |= 0x80 >> (x % 8)
        xor_data += line
        and_data += mask
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0,
                         len(xor_data) + len(and_data), 0, 0, 16, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + bytes(xor_data) + bytes(and_data)


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else 'kestavo.ico'
    sizes = [16, 32, 48]
    images = [image(size) for size in sizes]
    data = bytearray(struct.pack('<HHH', 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, body in zip(sizes, images):
        data += struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(body), offset)
        offset += len(body)
    for body in images:
        data += body
    with open(output, 'wb') as file:
        file.write(data)


if __name__ == '__main__':
    main()
