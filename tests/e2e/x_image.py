"""Pixels as a person sees them: an area of a window or of the screen read over the driver's own
connection (x_connection.py) with GetImage, held and written as a PNG by Pillow: a start of
ImageMagick for each look would cost about 1 s here and several in the emulated machine."""
import functools
import io

import Xlib.error
from PIL import Image
from Xlib import X

from failures import SuiteStopped
from x_connection import asking

ALL_PLANES = 0xFFFFFFFF
RGB_MASKS = (0xFF0000, 0xFF00, 0xFF)
# A pixel is the 32-bit value 0x00RRGGBB, in the server's byte order, as Pillow's raw modes say.
RAW_MODES = {X.LSBFirst: "BGRX", X.MSBFirst: "XRGB"}


class Pixels:
    """An area's pixels, as a Pillow image in RGB."""

    def __init__(self, image):
        self.image = image
        self.width, self.height = image.size

    @functools.cached_property
    def rgb(self):
        """Three bytes a pixel, row after row."""
        return self.image.tobytes()

    @classmethod
    def from_ppm(cls, data):
        """From a binary portable pixmap (P6, 8 bits), or None when `data` is not one."""
        try:
            image = Image.open(io.BytesIO(data))
            image.load()
        except OSError:
            return None
        return cls(image) if image.format == "PPM" and image.mode == "RGB" else None

    def one_colour(self):
        return all(low == high for low, high in self.image.getextrema())

    def write_png(self, path):
        self.image.save(path, "PNG")


def _masks(display, visual_id):
    """(red, green, blue) masks of the visual, or None when the screen has no such visual."""
    for depth in display.screen().allowed_depths:
        for visual in depth.visuals:
            if visual.visual_id == visual_id:
                return visual.red_mask, visual.green_mask, visual.blue_mask
    return None


def grab(drawable, x, y, width, height):
    """The pixels of the rectangle of `drawable` (a window, or the root for the screen), or None
    when the server gives none (the window is gone, or the rectangle is not all on the screen)."""
    if width <= 0 or height <= 0:
        return None
    with asking() as server:
        try:
            found = server.window(drawable).get_image(x, y, width, height, X.ZPixmap, ALL_PLANES)
        except Xlib.error.XError:
            return None
        info = server.display.display.info
        formats = {format.depth: format.bits_per_pixel for format in info.pixmap_formats}
        bits, masks = formats.get(found.depth), _masks(server.display, found.visual)
        byte_order = info.image_byte_order
    if bits != 32 or masks != RGB_MASKS:
        raise SuiteStopped(f"the X screen's pixels are {bits} bits with masks {masks}: only "
                           f"24-bit colour in 32 is read")
    stride = len(found.data) // height
    return Pixels(Image.frombytes("RGB", (width, height), found.data, "raw",
                                  RAW_MODES[byte_order], stride))
