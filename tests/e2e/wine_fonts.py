"""The UI fonts of a Wine prefix drawn from a CJK font, so the program's Chinese texts render in
every locale.

Under a Western locale Wine draws the dialog font (MS Shell Dlg) and the message box font (Tahoma)
from fonts without Chinese glyphs, so every Chinese text shows as boxes. An English Windows with
East Asian support shows them through font links to its CJK fonts; Wine does not follow such a link
to the installed CJK font, but does substitute that font for these names. A prefix shared by runs
in several locales gets them from each run, under its own locale: Wine adapts a prefix's fonts to
the code page a run starts under.
"""

CJK_FONT = "WenQuanYi Micro Hei"
UI_FONTS = ("MS Shell Dlg", "MS Shell Dlg 2", "Tahoma")
FONT_SUBSTITUTES_KEY = r"HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes"


def cjk_font_registry() -> str:
    """A .reg file that draws the UI fonts from the CJK font, which has Latin glyphs too."""
    lines = ["Windows Registry Editor Version 5.00", "", f"[{FONT_SUBSTITUTES_KEY}]"]
    lines += [f'"{font}"="{CJK_FONT}"' for font in UI_FONTS]
    return "\r\n".join(lines) + "\r\n"
