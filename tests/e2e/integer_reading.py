"""How the program reads a range box's text as a whole number, written here from the rules
themselves, so that a check of a draw from long or odd bounds does not take the range it expects
from the program's own reader: the full-width forms folded to ASCII, leading white space skipped,
one optional sign, then the digits up to the first other character, the value wrapping modulo 2^32
and read as a signed 32-bit number."""

WHITE_SPACE = "\t\n\v\f\r "
# The characters folded besides the full-width forms U+FF01 to U+FF5D (but U+FF04).
FOLDED = {"\u3000": " ", "\uff5e": "~", "\u2606": "*", "\u2605": "*", "\uffe5": "$", "\uffe3": "~"}


def fold_full_width(text):
    return "".join(FOLDED.get(character) or
                   (chr(ord(character) - 0xFEE0) if "\uff01" <= character <= "\uff5d" and
                    character != "\uff04" else character)
                   for character in text)


def text_to_integer(text):
    rest = fold_full_width(text).lstrip(WHITE_SPACE)
    negative = rest.startswith("-")
    if rest[:1] in ("-", "+"):
        rest = rest[1:]
    value = 0
    for character in rest:
        if not "0" <= character <= "9":
            break
        value = (value * 10 + ord(character) - ord("0")) % 2**32
    if negative:
        value = -value % 2**32
    return value - 2**32 if value >= 2**31 else value
