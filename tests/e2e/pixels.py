"""The main window's client area as a person sees it: one picture's RGB pixels at the layout's
coordinates, and the rules that tell text and a selection's highlight from the window's grey."""
from PIL import Image, ImageChops, ImageDraw

import timing
from failures import SuiteStopped


class Picture:
    def __init__(self, window, name):
        backend = window.backend
        layout = window.layout
        x0, y0 = backend.client_origin()
        shown = window.picture((x0, y0, layout.width, layout.height))
        if shown is None:
            raise SuiteStopped(f"cannot read the screen for the picture {name}")
        shown.write_png(window.work / f"{name}.png")
        self.width = shown.width
        self.image = shown.image
        self.pixels = shown.rgb
        self.layout = layout

    def rgb(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.pixels[at:at + 3]) if len(self.pixels) >= at + 3 else (255, 255, 255)

    def inside(self, name, inset=0):
        """[(x, y, (r, g, b))] of the control's rectangle, `inset` pixels in from its edges."""
        row = self.layout.controls[name]
        return [(x, y, self.rgb(row["left"] + x, row["top"] + y))
                for y in range(inset, row["height"] - inset) for x in range(inset, row["width"] - inset)]

    def off_colour(self, width, height, covered, colour):
        """(how many pixels of the width x height area from the picture's corner lie outside every
        `covered` rectangle (left, top, right, bottom; right and bottom excluded), how many of those
        are not of `colour`, the first of these (x, y) in reading order or None). Beyond the
        picture's edge a pixel counts as white. Pillow counts them: a loop over them in Python
        takes seconds in the emulated machine."""
        area = Image.new("RGB", (width, height), (255, 255, 255))
        area.paste(self.image, (0, 0))
        channels = ImageChops.difference(area, Image.new("RGB", (width, height), colour)).split()
        differs = ImageChops.lighter(ImageChops.lighter(channels[0], channels[1]), channels[2])
        differs = differs.point(lambda value: 255 if value else 0)
        outside = Image.new("L", (width, height), 255)
        for mask in (differs, outside):
            draw = ImageDraw.Draw(mask)
            for left, top, right, bottom in covered:
                if right > left and bottom > top:
                    draw.rectangle((left, top, right - 1, bottom - 1), fill=0)
        first = differs.tobytes().find(255)
        return (outside.histogram()[255], differs.histogram()[255],
                divmod(first, width)[::-1] if first >= 0 else None)


def ink(rgb):
    """A pixel of text on the window's light grey, antialiased edges included."""
    return sum(rgb) < 3 * 170


def coloured(rgb):
    """A pixel of a selection's highlight: no grey, black or white of text and frames has it."""
    return max(rgb) - min(rgb) > 60


def shaded(rgb):
    """A pixel of a selection's highlight in any palette: a colour, or a grey between the text's
    and the box's white (an inactive window's selection is often grey)."""
    return coloured(rgb) or 120 <= sum(rgb) // 3 <= 235


def highlight(picture, name, marks=coloured):
    """(pixels that `marks` takes for a highlight, the area of the rectangle around them) inside
    an edit box's frame."""
    points = [(x, y) for x, y, rgb in picture.inside(name, inset=4) if marks(rgb)]
    if not points:
        return 0, 0
    xs, ys = [x for x, _ in points], [y for _, y in points]
    return len(points), (max(xs) - min(xs) + 1) * (max(ys) - min(ys) + 1)


def shows_selection(picture, name, marks=coloured):
    """A selection's highlight is a filled block behind at least a character: a few stray coloured
    pixels (antialiasing, a caret) are none. `marks` tells a highlight's pixels (shaded: in grey
    too)."""
    count, area = highlight(picture, name, marks)
    return count >= 30 and count >= area // 2


def until_seen_right(window, name, faults):
    """Screenshots the window until `faults(picture)` finds none, bounded: a busy machine may paint
    late. Returns the faults of the last picture."""
    found = []

    def painted_right():
        found[:] = faults(Picture(window, name))
        return not found
    timing.wait_until(painted_right, 10, 0.5)
    return found
