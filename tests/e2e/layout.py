"""The main window as the program's own description places it (kestavo_window_layout's JSON): each
control's kind, place, text and accessible name, the Tab orders, which control is for what, and
the program's messages."""
import json

SCREEN_WIDTH, SCREEN_HEIGHT = 1024, 768


class Layout:
    def __init__(self, text):
        description = json.loads(text)
        self.caption = description["caption"]
        self.width, self.height = description["width"], description["height"]
        self.controls = {row["name"]: row for row in description["controls"]}
        self.tab_order = description["tab_order"]
        self.tab_order_blocked_hidden = description["tab_order_blocked_hidden"]
        self.initial_focus = description["initial_focus"]
        roles = description["roles"]
        self.result, self.blocked, self.first, self.last = (
            roles["result"], roles["blocked"], roles["first"], roles["last"])
        self.draw, self.clear = roles["draw"], roles["clear"]
        self.edit_boxes = [name for name in self.tab_order if self.kind(name) == "edit"]
        messages = description["messages"]
        self.box_title = messages["title"]
        self.empty_range, self.draw_again = messages["both_bounds_empty"], messages["draw_again"]

    def kind(self, name):
        return self.controls[name]["kind"]

    def text(self, name):
        return self.controls[name]["text"]

    def label(self, box):
        return self.controls[box]["label"]

    def heard_as(self, name):
        """The name a screen reader announces for the control, by which the checks find it."""
        return self.controls[name]["accessible_name"]

    def named(self, kind, heard):
        """The control a screen reader announces as `heard` with that kind, or a description of
        what was heard when no control is."""
        for name in self.controls:
            if self.kind(name) == kind and self.heard_as(name) == heard:
                return name
        return f"{kind} {heard!r}" if heard else "nothing"

    def taken(self, box, text):
        """What of `text` the edit box takes: its text_limit counts UTF-16 code units."""
        units = self.controls[box]["text_limit"] * 2
        return text.encode("utf-16-le")[:units].decode("utf-16-le", errors="ignore")

    def outer_rect(self):
        """Where the window stands with its frame, centred on the screen: (x, y, width, height)."""
        return ((SCREEN_WIDTH - self.width) // 2, (SCREEN_HEIGHT - self.height) // 2,
                self.width, self.height)
