"""Whether a label's ink is its own text's glyphs: the label's ink beside the same text as the
machine's Chinese font draws it, both cut to their ink and scaled onto one grid, compared
by correlation. The font, its size, its weight and its hinting barely move the figure (the
program's labels match at 0.8 or more here, under Qt and under Wine in either locale); boxes for
missing glyphs give 0 or less, and a text of other characters 0.3 or less."""
import functools
import statistics
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

# Coarse enough that stroke weight and hinting do not count, fine enough for a glyph's shape.
ROWS = 8
COLUMNS_PER_CHARACTER = 8
# The Chinese font every machine that runs the checks has (fonts-wqy-microhei), where the
# programs find their glyphs too.
REFERENCE_FONT = Path("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc")
# Large enough that the reference's own hinting does not shape it.
REFERENCE_PIXELS = 32
# A pixel darker than the paper by this much is ink, for finding where the ink is.
INK_THRESHOLD = 60


@functools.cache
def reference_font():
    if not REFERENCE_FONT.exists():
        raise RuntimeError(f"{REFERENCE_FONT} is missing: install fonts-wqy-microhei")
    return ImageFont.truetype(str(REFERENCE_FONT), REFERENCE_PIXELS)


def ink_grid(darkness, columns):
    """The ink of `darkness` (an "L" image, 0 for paper) cut to its extent and scaled to the grid;
    None when there is no ink."""
    extent = darkness.point(lambda value: 255 if value > INK_THRESHOLD else 0).getbbox()
    if extent is None:
        return None
    return list(darkness.crop(extent).resize((columns, ROWS), Image.BILINEAR).getdata())


def likeness(pixels, width, height, text):
    """How much the label's pixels [(x, y, (r, g, b))] in a `width` x `height` rectangle look like
    `text`, from -1 to 1; 0 when the label shows no ink."""
    darkness = Image.new("L", (width, height))
    for x, y, rgb in pixels:
        darkness.putpixel((x, y), 255 - sum(rgb) // 3)
    font = reference_font()
    left, top, right, bottom = font.getbbox(text)
    drawn = Image.new("L", (right - left + 8, bottom - top + 8))
    ImageDraw.Draw(drawn).text((4 - left, 4 - top), text, font=font, fill=255)
    columns = COLUMNS_PER_CHARACTER * len(text)
    shown, expected = ink_grid(darkness, columns), ink_grid(drawn, columns)
    if not shown or not expected:
        return 0.0
    try:
        return statistics.correlation(shown, expected)
    except statistics.StatisticsError:  # an ink of one shade all over: no glyph at all
        return 0.0
