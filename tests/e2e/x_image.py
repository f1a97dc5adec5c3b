"""Pixels as a person sees them: an area of a window or of the screen read over the driver's own
connection (x_connection.py) with XGetImage, as RGB, and written as a PNG: a start of ImageMagick
for each look would cost about 1 s here and several in the emulated machine."""
import ctypes
import re
import struct
import zlib

from failures import SuiteStopped
from x_connection import connection

ALL_PLANES = (1 << 64) - 1
Z_PIXMAP = 2
LSB_FIRST = 0


class Pixels:
    """An area's pixels: `rgb` holds three bytes a pixel, row after row."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @classmethod
    def from_ppm(cls, data):
        """From a binary portable pixmap (P6, 8 bits), or None when `data` is not one."""
        found = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
        if found is None:
            return None
        return cls(int(found.group(1)), int(found.group(2)), data[found.end():])

    def one_colour(self):
        return self.rgb == self.rgb[:3] * (self.width * self.height)

    def write_png(self, path):
        """Unfiltered rows, compressed: the pictures are for people, and written fast."""
        row = self.width * 3
        rows = b"".join(b"\0" + self.rgb[top:top + row] for top in range(0, len(self.rgb), row))

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data)))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as png:
            png.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                      chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def grab(drawable, x, y, width, height):
    """The pixels of the rectangle of `drawable` (a window, or the root for the screen), or None
    when the server gives none (the window is gone, or the rectangle is not all on the screen)."""
    if width <= 0 or height <= 0:
        return None
    server = connection()
    image = server.x11.XGetImage(server.display, int(drawable), x, y, width, height, ALL_PLANES,
                                 Z_PIXMAP)
    if not image:
        return None
    try:
        found = image.contents
        masks = (found.red_mask, found.green_mask, found.blue_mask)
        if found.bits_per_pixel != 32 or masks != (0xFF0000, 0xFF00, 0xFF):
            raise SuiteStopped(f"the X screen's pixels are {found.bits_per_pixel} bits with masks "
                               f"{[hex(mask) for mask in masks]}: only 24-bit colour in 32 is read")
        stride, line = found.bytes_per_line, width * 4
        raw = ctypes.string_at(found.data, stride * height)
        # A pixel is the 32-bit value 0x00RRGGBB, in the server's byte order.
        red, green, blue = (2, 1, 0) if found.byte_order == LSB_FIRST else (1, 2, 3)
    finally:
        server.x11.XDestroyImage(image)
    if stride != line:
        raw = b"".join(raw[top:top + line] for top in range(0, stride * height, stride))
    rgb = bytearray(width * height * 3)
    rgb[0::3], rgb[1::3], rgb[2::3] = raw[red::4], raw[green::4], raw[blue::4]
    return Pixels(width, height, bytes(rgb))
