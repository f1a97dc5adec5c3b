"""The test API: the main window as a teacher sees it and works it, over either back end. Type
into a box, set a range, draw and get the number shown, clear, answer a box, press keys, move the
focus. Controls are named as the layout names them and found by what a screen reader hears. Every
wait is bounded (timing)."""
import re
from pathlib import Path

import timing
from failures import SuiteStopped

# How the result box shows a drawn number: ASCII digits, with no leading zero and no sign (a draw
# gives no negative number). Python's \d would take full-width digits too.
NUMBER = "0|[1-9][0-9]*"


class MainWindow:
    def __init__(self, backend):
        self.backend = backend
        self.layout = backend.layout
        self.work = backend.work
        # The draws of each start: {press number: (range, number shown)}, where the press number
        # counts the presses of the draw button since the program started.
        self.draws_of_starts = []
        self.presses = 0
        # What each edit box was last given, by typing or a paste.
        self.given = {}

    # --- the program ---------------------------------------------------------------------------

    def start(self, wrapper=()):
        self.backend.start(wrapper)
        self.draws_of_starts.append({})
        self.presses = 0
        self.given = {}

    def activate(self):
        self.backend.activate()

    def screenshot_window(self, name):
        """The main window with its frame, as a PNG under the screenshots folder."""
        self.backend.screenshot(name, self.backend.window)

    def screenshot_box(self, name):
        """The open box with its frame."""
        self.backend.screenshot(name, self.backend.box_window())

    def picture(self, crop):
        """The screen's pixels (x_image.Pixels) cut to `crop` (x, y, width, height), or None."""
        return self.backend.desktop.picture(crop)

    def another_program_active(self, processes):
        """Starts another program's window and makes it the active one, as a teacher who turns to
        another program does; returns its process, for the caller to end."""
        return self.backend.desktop.another_program_active(processes)

    # --- the program, and what its back end can tell ------------------------------------------

    @property
    def program(self):
        """"linux" or "windows"."""
        return self.backend.name

    @property
    def exe(self):
        return self.backend.options.exe

    @property
    def read_through(self):
        """How the program is read back, for what a run reports of itself."""
        return self.backend.read_through

    @property
    def sees_controls(self):
        """Whether controls() gives each control's system class: it is a window of its own."""
        return self.backend.sees_controls

    @property
    def sees_window_state(self):
        """Whether takes_input() tells whether the main window takes input."""
        return self.backend.sees_window_state

    def takes_input(self):
        return self.backend.takes_input()

    def system_face(self):
        return self.backend.system_face()

    def alive(self):
        return self.backend.alive()

    def close_by_close_box(self):
        """Asks the window to close as a click on its close box does: the desktop's request."""
        self.backend.request_close()

    def exit_code(self):
        """Waits, bounded, for the program to end; None while it still runs."""
        return self.backend.exit_code()

    def rss_kib(self):
        """The program's resident memory now."""
        return self.backend.rss_kib()

    def pid(self):
        """The process the program was started as (a tool's, when one runs it)."""
        return self.backend.process.pid

    # --- what only one of the programs has -----------------------------------------------------

    @property
    def buses(self):
        """The Linux program's session and accessibility buses: the sockets it may connect to
        besides its display's."""
        return self.backend.buses

    def platform_taken(self, env):
        """The Linux program started apart with `env`: the Qt platform it takes, or what it did."""
        return self.backend.platform_taken(env)

    def startup_notification(self):
        """The startup notification the Linux program's launcher gave it, or ""."""
        return self.backend.startup_notification()

    def run_front_end_test(self):
        """The Windows front end's in-process test, in the program's Wine: the finished process."""
        return self.backend.run_front_end_test()

    # --- the window as the desktop shows it -----------------------------------------------------

    @property
    def desktop_name(self):
        return self.backend.desktop.name

    @property
    def unseen(self):
        """{what: why} for what the desktop cannot show of the window ("place", "frame",
        "icons")."""
        return self.backend.desktop.unseen

    @property
    def required_icons(self):
        return self.backend.required_icons

    def outer_rect(self):
        """(x, y, width, height) of the window on screen, frame included."""
        return self.backend.outer_rect()

    def own_size(self):
        """(width, height) of the window's own area, without the frame."""
        return tuple(self.backend.desktop.inner_rect(self.backend.window)[2:])

    def frame_traits(self):
        return self.backend.frame_traits()

    def icon_sizes(self):
        return self.backend.icon_sizes()

    def is_active(self):
        """Whether the main window is the active one, the keys going to it."""
        return self.backend.main_window_active()

    # --- reading ---------------------------------------------------------------------------------

    def controls(self):
        """One dict per control, as the read-back helper lists it (backend.controls)."""
        return self.backend.controls()

    def heard(self, title):
        """[(role, name)] of what a screen reader is told of the window titled so."""
        return self.backend.accessible(title)

    @property
    def accessible_roles(self):
        """The roles a screen reader is told, by the kinds the checks ask for."""
        return self.backend.accessible_roles

    @property
    def stand_in_roles(self):
        """The role the back end reports in place of a kind's own, where it cannot tell it."""
        return self.backend.stand_in_roles

    def read(self, name):
        """What the control shows: an edit box's text, a label's or a button's own."""
        return self.backend.read_text(name)

    def wait_focus(self, name):
        """(whether the focus came to the control within the bound, the control that has it)."""
        return self.backend.wait_focus(name)

    def wait_result(self, pattern, what, seconds=15):
        """Waits, bounded, until the result box's text matches `pattern` whole; returns it, or stops
        the suite saying `what` was expected."""
        held = [None]

        def shown():
            held[0] = self.read(self.layout.result)
            return re.fullmatch(pattern, held[0])
        if not timing.wait_until(shown, seconds, 0.02):
            raise SuiteStopped(f"{what}: the result box shows {held[0]!r}")
        return held[0]

    # --- input ---------------------------------------------------------------------------------

    def press(self, *keys):
        self.backend.desktop.press_keys(*keys)

    def select_all(self):
        """Selects all the text of the focused edit box, with the system's keys for it."""
        self.press(*self.backend.select_all_keys)

    def click(self, name, repeat=1):
        self.backend.click(name, repeat)

    def focus(self, name):
        """Puts the focus on the control, so that keys pressed next go to it: clicks it and waits,
        bounded, until it has the focus (a key pressed at once after a click was now and then lost
        on a busy machine); stops the suite when the focus does not come. A control that already
        has the focus in the active window is not clicked: the focus could not show that such a
        click had been taken, and a key pressed after it was now and then lost under Wine."""
        if self.backend.has_focus(name) and self.backend.main_window_active():
            return
        self.click(name)
        matched, got = self.wait_focus(name)
        if not matched:
            raise SuiteStopped(f"a click on {name} left the focus on {got}")

    def type_into(self, box, text):
        """Replaces the text of an edit box by typing, or empties it, and waits, bounded, until the
        box holds the text: what follows starts from it."""
        self.focus(box)
        self.select_all()
        self.press("BackSpace")
        if text:
            self.backend.desktop.type_text(text)
        held = [None]

        def typed():
            held[0] = self.read(box)
            return held[0] == text
        if not timing.wait_until(typed, 10, 0.05):
            raise SuiteStopped(f"{box} holds {held[0]!r} after typing {text!r} into it")
        self.given[box] = text

    def set_range(self, first, last):
        self.type_into(self.layout.first, first)
        self.type_into(self.layout.last, last)

    def paste(self, box, path):
        """Pastes the file's text over all the edit box holds with Ctrl+V. Waits, bounded, until
        the box holds as much of it as it takes (the layout's text_limit), so that nothing that
        follows can overtake a long paste; returns what the box then holds."""
        self.backend.put_on_clipboard(path)
        self.focus(box)
        self.select_all()
        self.press("ctrl+v")
        taken = self.layout.taken(box, Path(path).read_text(encoding="utf-8"))
        held = [None]

        def arrived():
            held[0] = self.read(box)
            return held[0] == taken
        timing.wait_until(arrived, 60, 0.2)
        self.given[box] = held[0]
        return held[0]

    # --- the two buttons -----------------------------------------------------------------------

    def press_draw(self, by_key=None):
        """Presses the draw button: a click, or `by_key` on the focused button."""
        if by_key:
            self.press(by_key)
        else:
            self.click(self.layout.draw)
        self.presses += 1

    def draw(self, by_key=None):
        """Presses the draw button and returns the number it shows, read once the result box holds
        one (it is empty before: the caller clears it or starts so). Stops the suite when none
        comes. Every number is kept with the range it came from, by its press number."""
        first, last = (self.given.get(box, "") for box in (self.layout.first, self.layout.last))
        self.press_draw(by_key)
        # Under Wine on a busy machine a click was seen never taken: nothing shown and no box, long
        # after a draw ends. The click is confirmed by what the program shows, and made once more
        # when nothing shows. A number read then is the draw's: no second read for it.
        held = [""]

        def shown():
            held[0] = self.read(self.layout.result)
            return held[0] or self.box_open()
        if by_key is None and not timing.wait_until(shown, 10, 0.02):
            print("note: nothing shown 10 s after a click on the draw button: clicked again",
                  flush=True)
            self.click(self.layout.draw)
        number = held[0] if re.fullmatch(NUMBER, held[0]) else self.wait_result(
            NUMBER, f"draw {self.presses} from {first[:20]!r}..{last[:20]!r}")
        self.draws_of_starts[-1][self.presses] = ((first, last), number)
        return number

    def clear(self):
        """Clicks the clear button and waits, bounded, until the result box is empty."""
        self.click(self.layout.clear)
        self.wait_result("", "after a click on the clear button")

    # --- message boxes -------------------------------------------------------------------------

    def wait_box(self):
        """(title, message) of the box that opened, or None when none did within the bound."""
        return self.backend.wait_box()

    def box_buttons(self):
        return self.backend.box_buttons

    def box_icons(self):
        """How many icons the box last waited for shows."""
        return self.backend.box_icons

    def box_window(self):
        return self.backend.box_window()

    def box_open(self):
        return self.backend.box_open()

    def click_beside_box(self, name):
        """Clicks the control where the open box does not cover it, so that the click is one on
        the window under the box; stops the suite when the box covers all of it."""
        # The box is found open before its window is on the screen under its title, on a busy
        # machine: it is waited for, bounded.
        box = timing.wait_until(self.box_window, 10, 0.05)
        if not box:
            raise SuiteStopped(f"no box open to click {name} beside")
        rect = self.backend.desktop.frame_rect(box)
        if self.backend.click_clear_of(name, rect) is None:
            raise SuiteStopped(f"the box at {rect} covers {name}: no click beside it")

    def answer_box(self):
        """Answers the open box with its button, and waits, bounded, until the main window takes
        input again or the next box has opened."""
        self.backend.close_box()
        if not timing.wait_until(lambda: self.box_open() or self.backend.main_window_ready(),
                                 10, 0.05):
            raise SuiteStopped("the main window did not take input again after the box")

    def settle(self):
        """Gives the main window the keys back after the last box, as a teacher's click would."""
        self.backend.settle()

    def another_box_follows(self):
        """After a box was answered: whether another box opens. The result is read back first, a
        question the program answers only between its boxes or once the draw is done, so that a
        box on its way is not missed."""
        self.read(self.layout.result)
        return self.box_open()
