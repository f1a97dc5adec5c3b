"""Checks of the window as it is shown and heard: its frame and place, its controls, its labels'
pixels, and what a screen reader is told. Each takes the test API (main_window.MainWindow) and the
suite's report, and says in its first line the state it starts from."""
from collections import Counter

import timing
from glyphs import likeness
from pixels import coloured, ink, until_seen_right

CLASSES = {"edit": "Edit", "button": "Button", "label": "Static"}
# The least likeness of a label's ink to its text (glyphs.py).
GLYPHS_ALIKE = 0.6


def check_window(window, report):
    """On a program just started. The window as the window manager shows it. Catches a window of
    another size or place, one without a title bar, one that can be resized or maximised, one
    without its icons, and one that starts disabled. Where the desktop cannot show one of these
    (a Wayland compositor places the window and draws its frame), the check says so; there the
    window's own area must have the window's size."""
    layout, unseen = window.layout, window.unseen
    for what, why in unseen.items():
        print(f"note: the window's {what} is not checked on {window.desktop_name}: {why}", flush=True)
    if "place" in unseen:
        expected = (layout.width, layout.height)
        got = timing.wait_until(lambda: window.own_size() == expected and expected, 10) or \
            window.own_size()
        report.check(got == expected, f"the window's own area {layout.width}x{layout.height}",
                     f"the window's own area {got}, expected {expected} (width height)")
    else:
        expected = layout.outer_rect()
        rect = timing.wait_until(lambda: (r := window.outer_rect()) == expected and r, 10) or \
            window.outer_rect()
        report.check(rect == expected, f"outer rectangle {layout.width}x{layout.height} centred",
                     f"outer rectangle {rect}, expected {expected} (x y width height)")
    traits = window.frame_traits()
    if "frame" in unseen:
        report.check("caption" in traits, "a title bar", f"frame: {sorted(traits)}")
    else:
        report.check({"caption", "sysmenu", "minimizebox"} <= traits and
                     not {"maximizebox", "resizable"} & traits,
                     "caption, system menu and minimise box, no maximise box, fixed frame",
                     f"frame: {sorted(traits)}")
        report.check("taskbar" in traits and "topmost" not in traits,
                     "a window a taskbar lists, not kept above other programs' windows",
                     f"frame: {sorted(traits)}")
    if "icons" not in unseen:
        icons, required = window.icon_sizes(), window.required_icons
        report.check(all(size in icons for size in required), f"icons {icons}",
                     f"icons seen by the window manager: {icons}, expected {required}")
    if window.sees_window_state:
        report.check(window.takes_input(), "the window starts enabled", "the window starts disabled")


def check_controls(window, report):
    """On a program just started. Each control, found by the name a screen reader hears, stands at
    its place with its size, showing its text; where the controls are windows of their own (Win32),
    each is one of its kind's system class. Catches a control moved, resized, left out, of another
    kind or with another text."""
    layout = window.layout
    rows = [row for row in window.controls() if row.get("kind")]
    failures = report.failures
    if len(rows) != len(layout.controls):
        report.failed(f"expected {len(layout.controls)} controls, found {len(rows)}")
    for name, want in layout.controls.items():
        row = next((r for r in rows if r.get("kind") == want["kind"] and
                    r.get("name") == want["accessible_name"]), None)
        if row is None or not row["visible"] or (
                window.sees_controls and row["class"] != CLASSES[want["kind"]]):
            report.failed(f"no visible {want['kind']} heard as {want['accessible_name']!r}: {row}")
            continue
        place = tuple(row[key] for key in ("left", "top", "width", "height"))
        wanted = tuple(want[key] for key in ("left", "top", "width", "height"))
        if place != wanted:
            report.failed(f"{name} stands at {place}, not {wanted} (left top width height)")
        if row["text"] != want["text"]:
            report.failed(f"{name} says {row['text']!r}, not {want['text']!r}")
    if report.failures == failures:
        report.passed(f"{len(rows)} controls at their places with their texts")


def background_faults(window, picture):
    """What of the window's background is not one plain colour: the labels' own, which each label
    paints its whole area in, and the system's 3D face where the back end can ask for it."""
    layout = window.layout
    labels = [name for name in layout.controls if layout.kind(name) == "label"]
    faces = {Counter(rgb for _, _, rgb in picture.inside(name)).most_common(1)[0][0]
             for name in labels}
    if len(faces) != 1:
        return [f"the labels' backgrounds differ: {sorted(faces)}"]
    face = faces.pop()
    faults = []
    system_face = window.system_face()
    if system_face is not None and face != system_face:
        faults.append(f"the labels' background is {face}, not the system's 3D face {system_face}")
    # Two pixels clear of every control, whose frames and focus marks may reach their edges, and
    # no further right or down than 8 pixels past the controls: the layout's size is the frame's,
    # and the client area inside it is smaller by what the window manager draws.
    covered = [(row["left"] - 2, row["top"] - 2, row["left"] + row["width"] + 2,
                row["top"] + row["height"] + 2) for row in layout.controls.values()]
    width = max(right for _, _, right, _ in covered) + 6
    height = max(bottom for _, _, _, bottom in covered) + 6
    uncovered, other, first = picture.off_colour(width, height, covered, face)
    if other > uncovered // 100:
        x, y = first
        faults.append(f"{other} of the {uncovered} pixels of the window's background "
                      f"are not the labels' {face}, the first at ({x}, {y}): {picture.rgb(x, y)}")
    return faults


def check_background(window, report):
    """On a program just started. Catches a window background in another colour than the labels'
    (a white window, labels painted in the boxes' white) or than the system's 3D face, and a
    picture behind the controls."""
    faults = until_seen_right(window, "background", lambda picture: background_faults(window, picture))
    report.check(not faults, "the window and its labels show one plain background, the 3D face",
                 "; ".join(faults))


def label_faults(layout, picture):
    faults = []
    for name, row in layout.controls.items():
        if layout.kind(name) != "label":
            continue
        text = repr(layout.text(name))
        pixels = [(x, y, rgb) for x, y, rgb in picture.inside(name) if ink(rgb)]
        darkest = min((sum(rgb) // 3 for _, _, rgb in pixels), default=255)
        if darkest >= 64 or any(coloured(rgb) for _, _, rgb in pixels):
            faults.append(f"label {text}: its text is not dark grey or black (darkest {darkest} of 255)")
            continue
        left = min(x for x, _, _ in pixels)
        above, below = min(y for _, y, _ in pixels), row["height"] - 1 - max(y for _, y, _ in pixels)
        if left > 3 or abs(above - below) > 2 or above == 0 or below == 0:
            faults.append(f"label {text}: its text starts {left} pixels from its left edge, "
                          f"{above} from its top and {below} from its bottom")
        seen = likeness(picture.inside(name), row["width"], row["height"], layout.text(name))
        if seen < GLYPHS_ALIKE:
            faults.append(f"label {text}: its ink does not read as its text (likeness {seen:.2f} "
                          f"to the text as the machine's font draws it, {GLYPHS_ALIKE} wanted)")
    return faults


def check_labels(window, report):
    """On a program just started. Each label shows its text where a person reads it next to its
    box: in the system's dark text colour, from the label's left edge, centred in its height,
    without a border, in its own text's glyphs (glyphs.py). Catches grey or coloured label text, a
    label without its text, text aligned right, centred or to the top, a framed label, and boxes
    or blanks where a font has no Chinese glyphs."""
    faults = until_seen_right(window, "labels", lambda picture: label_faults(window.layout, picture))
    report.check(not faults, "each label shows its text's glyphs, dark, from its left edge, centred "
                 "in its height", "; ".join(faults))


def check_announced(window, report, title, expected, unheard=()):
    """Any state. A screen reader hears each (role, name) of `expected` exactly once from the
    window titled `title`, every edit box by some name, and nothing named as one of `unheard` (what
    is hidden). Catches a control named by another's text, a missing or doubled name, an unnamed
    box, a hidden control still heard, and a control of the wrong role where the back end tells
    roles apart."""
    stand_ins = window.stand_in_roles
    roles = {kind: known | ({stand_ins[kind]} if kind in stand_ins else set())
             for kind, known in window.accessible_roles.items()}
    tree = []

    def faults():
        wrong = [f"{role} {name!r}" for role, name in expected
                 if sum(r in roles[role] and n == name for r, n in tree) != 1]
        wrong += [f"{r} {n!r}" for r, n in tree if n in unheard or (r in roles["edit"] and not n)]
        return wrong

    def heard():
        tree[:] = window.heard(title)
        return not faults()
    timing.wait_until(heard, 10, 0.1)
    report.check(not faults(), f"a screen reader hears {', '.join(name for _, name in expected)}",
                 f"a screen reader hears none, several or a wrong one of {faults()} in {tree}")
    unchecked = sorted({kind for kind, name in expected if (stand_ins.get(kind), name) in tree})
    if unchecked:
        print(f"note: the roles of {', '.join(unchecked)} are not checked here: this back end "
              f"reports them as {', '.join(sorted({stand_ins[k] for k in unchecked}))}", flush=True)


def check_announced_window(window, report, boxes):
    """Any state. The window by its caption, each of `boxes` by its label's text and each button
    by its own; the label of a box left out is not heard. Catches what check_announced catches,
    for the main window."""
    layout = window.layout
    hidden = [layout.text(layout.label(box)) for box in layout.edit_boxes if box not in boxes]
    buttons = [name for name in layout.tab_order if layout.kind(name) == "button"]
    check_announced(window, report, layout.caption,
                    [("window", layout.caption)] + [("edit", layout.heard_as(box)) for box in boxes] +
                    [("button", layout.heard_as(button)) for button in buttons], hidden)


def check_announced_box(window, report, message):
    """A box is open. It is heard by its title and message. Catches a box a screen reader cannot
    name or whose message it does not hear."""
    title = window.layout.box_title
    check_announced(window, report, title, [("box", title), ("text", message)])
