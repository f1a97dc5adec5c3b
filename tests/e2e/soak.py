"""The soak: many draws of every kind through the running program, each result read back, with
its memory growth measured; and the bad input it may start from (long and wrong texts pasted into
every box). Runs on either back end, plain or under a tool (tool_runs.py)."""
import collections
import re
import time

from checks_keys import check_exit
from failures import SuiteStopped
from integer_reading import text_to_integer
from main_window import NUMBER

# One cycle of the soak: normal draws of 1..4, draws of the blocked number 5, draws from an empty
# range. After the bad input the blocked number is 3.5, which no draw can give: no blocked draws.
NORMAL, BLOCKED, EMPTY = 20, 3, 2
# Enough normal draws that every number of 1..4 comes up but once in 10^12 runs.
DRAWS_FOR_EVERY_NUMBER = 100
# The soak says how far it came about every this many draws.
PROGRESS_DRAWS = 100


def bad_texts(layout, size):
    def fill(unit, head=""):
        return head + unit * ((size - len(head.encode())) // len(unit.encode()))
    return {
        layout.result: fill("抽选学号abc１２３ ．－"),
        layout.blocked: fill("x", "3.5"),  # 3.5 is never a drawn number, whatever follows it
        layout.first: fill("9"),
        layout.last: fill("１"),
    }


def paste_bad_input(window, size):
    """On a program just started. Long and wrong texts pasted into every box, then a draw, which
    must come from the range the two bounds' texts give. Catches a box that takes more or less than
    its limit, a program that reads a long bound wrongly, and one that hangs, crashes or opens a
    box on such input."""
    layout = window.layout
    bounds = []
    for index, (name, text) in enumerate(bad_texts(layout, size).items()):
        # An ASCII name: the layout tool under Wine reads the file by it.
        path = window.work / f"bad-input-{index}.txt"
        path.write_text(text, encoding="utf-8")
        held = window.paste(name, path)
        if not held:
            raise SuiteStopped(f"nothing arrived in {name} from a paste of {size} bytes")
        # Both programs take the same start of it, as much as the box's limit lets in.
        if held != layout.taken(name, text):
            raise SuiteStopped(f"{name} holds {len(held)} characters after the paste, not the "
                               f"{len(layout.taken(name, text))} it takes of the {len(text)} pasted")
        print(f"bad input: {name} holds {len(held)} characters of the {size} bytes pasted", flush=True)
        if name in (layout.first, layout.last):
            # A negative bound counts as 0.
            bounds.append(max(0, text_to_integer(held)))
    low, high = min(bounds), max(bounds)
    started = time.monotonic()
    window.press_draw()
    number = window.wait_result(NUMBER, "after the draw from long texts")
    if window.box_open():
        raise SuiteStopped("a box opened for a blocked number of 3.5")
    if not low <= int(number) <= high:
        raise SuiteStopped(f"a draw from the long bounds' range {low}..{high} gave {number}")
    print(f"bad input: a draw from {low}..{high} gave {number}; answered in "
          f"{time.monotonic() - started:.1f} s", flush=True)


class MemoryGrowth:
    """Resident memory gained during each kind of step once the first cycle is done; every step of
    a cycle is one of them, so the three add up to the whole growth. A run under a tool measures
    nothing: the process seen is the tool's."""

    KINDS = ("draws without a box", "draws with a box", "retyping")

    def __init__(self, window, measured):
        self.window, self.measured = window, measured
        self.baseline = None
        self.kib = dict.fromkeys(self.KINDS, 0)

    def start(self):
        if self.measured and self.baseline is None:
            self.baseline = self.window.rss_kib()

    def during(self, kind, step):
        before = self.window.rss_kib() if self.baseline is not None else None
        step()
        if before is not None:
            self.kib[kind] += self.window.rss_kib() - before


def soak(window, report, draws, bad_input, wrapper=()):
    """Cycles of 20 normal draws of 1..4, 3 of the blocked number 5 and 2 with both range boxes
    empty, every box answered; no crash, no hang, every number of 1..4 drawn, and the draws with
    and without a box together, and the retyping apart, grow resident memory by less than 1 MiB
    each. Each result is read after
    its draw, so the count is of draws made: a normal draw follows a click on the clear button, so
    that its number is seen to arrive even where it repeats the last one. The growth is measured
    from the end of the first cycle over at least one whole cycle, and reported apart for draws
    without a box (with their clears), draws with a box and the retyping of the range between
    them, so that a regression points at its cause; the retyping, where the toolkit keeps what it
    needs for undo, counts only there. The program is read as the end-to-end checks read it; on
    Linux that is through its accessibility bridge, which then runs, and whose memory counts, as
    it does for a user with a screen reader.
    Catches a program that crashes or hangs over many draws, draws outside the range or always the
    same numbers, shows the blocked number, stops answering a box, or leaks memory per draw."""
    layout = window.layout
    print(f"soak: {window.program}: read back through {window.read_through}", flush=True)
    window.start(wrapper)
    window.activate()
    if bad_input:
        paste_bad_input(window, bad_input)
    else:
        window.type_into(layout.blocked, "5")
    counts = collections.Counter()
    numbers = collections.Counter()
    growth = MemoryGrowth(window, measured=not wrapper)
    started = time.monotonic()

    def retype(first, last):
        def step():
            window.set_range(first, last)
            counts["retyped"] += 1
        growth.during("retyping", step)

    def normal_draws(count):
        def step():
            for _ in range(count):
                window.clear()
                number = window.draw()
                if not re.fullmatch("[1-4]", number):
                    raise SuiteStopped(f"draw {counts.total()} of 1..4 gave {number}")
                numbers[number] += 1
                counts["normal"] += 1
        growth.during("draws without a box", step)

    def with_boxes(kind, count, expected, message):
        def step():
            for _ in range(count):
                window.press_draw()
                seen = window.wait_box()
                if seen != (layout.box_title, message):
                    raise SuiteStopped(f"draw {counts.total() + 1}: box {seen}, expected "
                                       f"{(layout.box_title, message)}")
                window.answer_box()
                window.wait_result(re.escape(expected), f"draw {counts.total() + 1}, after {message!r}")
                counts[kind] += 1
        growth.during("draws with a box", step)

    def done():
        return counts["normal"] + counts["blocked"] + counts["empty"]

    # However the soak ends, it says how far it came: a run stopped at its bound, too.
    try:
        while done() < draws:
            retype("1", "4")
            normal_draws(min(NORMAL, draws - done()))
            if not bad_input and done() < draws:
                retype("5", "5")
                with_boxes("blocked", min(BLOCKED, draws - done()), "", layout.draw_again)
            if done() < draws:
                retype("", "")
                with_boxes("empty", min(EMPTY, draws - done()), "0", layout.empty_range)
            if not window.alive():
                raise SuiteStopped(f"the program ended (crashed?) after {done()} draws")
            if growth.baseline is None:
                first_cycle = dict(counts)
            growth.start()
            if done() % PROGRESS_DRAWS < NORMAL + BLOCKED + EMPTY:
                print(f"{done()} draws in {time.monotonic() - started:.0f} s", flush=True)
    except BaseException:
        print(f"soak: stopped after {done()} draws in {time.monotonic() - started:.0f} s "
              f"({dict(counts)})", flush=True)
        raise
    name = window.program
    print(f"soak: {name}: {done()} draws ({counts['normal']} normal, {counts['blocked']} of the "
          f"blocked number, {counts['empty']} with empty ranges) in "
          f"{time.monotonic() - started:.0f} s", flush=True)
    if counts["normal"] >= DRAWS_FOR_EVERY_NUMBER:
        report.check(set(numbers) == {"1", "2", "3", "4"}, f"every number of 1..4 drawn: {dict(numbers)}",
                     f"{counts['normal']} draws of 1..4 gave only {dict(numbers)}")
    report_growth(report, name, growth, counts, first_cycle)
    check_exit(window, report, "Escape")


def report_growth(report, name, growth, counts, first_cycle):
    if growth.baseline is None:
        return
    after = {kind: counts[kind] - first_cycle.get(kind, 0) for kind in counts}
    measured = after.get("normal", 0) + after.get("blocked", 0) + after.get("empty", 0)
    final = growth.window.rss_kib()
    if measured < first_cycle.get("normal", 0) + first_cycle.get("blocked", 0) + first_cycle.get("empty", 0):
        print(f"note: soak: {name}: memory growth not measured: only {measured} draws after the "
              "first cycle, fewer than a cycle", flush=True)
        return
    print(f"soak: {name}: resident memory {growth.baseline} KiB after the first cycle, {final} KiB "
          f"at the end: growth {final - growth.baseline} KiB over {measured} draws", flush=True)
    steps = {"draws without a box": f"{after.get('normal', 0)} draws and their clears",
             "draws with a box": f"{after.get('blocked', 0) + after.get('empty', 0)} boxes",
             "retyping": f"{after.get('retyped', 0)} retypings of the range"}
    for kind, kib in growth.kib.items():
        print(f"soak: {name}: growth of {kind}: {kib} KiB over {steps[kind]}", flush=True)
    drawing = growth.kib["draws without a box"] + growth.kib["draws with a box"]
    report.check(drawing < 1024, "draws with and without a box grow resident memory by less than 1 MiB",
                 f"draws with and without a box grew resident memory by {drawing} KiB over "
                 f"{measured} draws")
    retyping = growth.kib["retyping"]
    report.check(retyping < 1024, "retyping the range grows resident memory by less than 1 MiB",
                 f"retyping the range grew resident memory by {retyping} KiB over "
                 f"{steps['retyping']}")
