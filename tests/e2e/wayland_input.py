"""Real keys and clicks on a Wayland compositor that offers virtual input devices (sway's), sent
by the driver itself as a Wayland client: one virtual keyboard and one virtual pointer for the
whole session, as a teacher's keyboard and mouse are. A keyboard made afresh for each key (as a
one-shot typing tool does) changes the seat's keymap every time, and a program was seen to lose
keys while it took in the new one.

The keyboard's keymap holds every key the checks press and every character they type (ASCII, the
full-width forms and the ideographic space), each on a key of its own at its first level, so no
character needs Shift; a character outside it makes the keymap again with it added. Each event
is followed by a round trip, so that the compositor has taken it before the next is sent."""
import array
import ctypes
import os
import socket
import struct
import time

import timing
from failures import SuiteStopped

MODIFIERS = {"shift": 1, "ctrl": 4, "alt": 8, "super": 64}
# Keys pressed by name, beside the characters typed.
NAMED_KEYS = ("Tab", "Return", "BackSpace", "Escape", "Delete", "Home", "End", "Left", "Right",
              "Up", "Down", "F1", "F4", "Shift_L")
CHARACTERS = ([chr(code) for code in range(0x20, 0x7F)] +
              [chr(code) for code in range(0xFF01, 0xFF5F)] + ["\u3000"])
BUTTON_LEFT = 0x110  # evdev's BTN_LEFT
KEYMAP_FORMAT_XKB_V1 = 1


class WaylandInput:
    """A connection to the compositor at WAYLAND_DISPLAY in XDG_RUNTIME_DIR, with the seat's
    virtual keyboard and pointer. `screen` is the output's (width, height): the pointer's absolute
    places are given in it."""

    def __init__(self, screen):
        self.screen = screen
        self.xkb = ctypes.CDLL("libxkbcommon.so.0")
        self.xkb.xkb_utf32_to_keysym.restype = ctypes.c_uint32
        path = os.path.join(os.environ["XDG_RUNTIME_DIR"], os.environ["WAYLAND_DISPLAY"])
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.settimeout(timing.bound(10))
        self.socket.connect(path)
        self.next_id = 2
        self.received = b""
        self.globals = {}
        registry = self.new_id()
        self.send(1, 1, struct.pack("<I", registry))  # wl_display.get_registry
        self.round_trip()
        seat = self.bind("wl_seat", 1)
        keyboards = self.bind("zwp_virtual_keyboard_manager_v1", 1)
        pointers = self.bind("zwlr_virtual_pointer_manager_v1", 1)
        self.keyboard, self.pointer = self.new_id(), self.new_id()
        self.send(keyboards, 0, struct.pack("<II", seat, self.keyboard))
        self.send(pointers, 0, struct.pack("<II", seat, self.pointer))
        self.keys = {}
        self.upload_keymap(list(NAMED_KEYS) + CHARACTERS)

    # --- the wire ----------------------------------------------------------------------------

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, target, opcode, body=b"", fd=None):
        message = struct.pack("<II", target, (8 + len(body)) << 16 | opcode) + body
        fds = [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array("i", [fd]))] if fd is not None else []
        self.socket.sendmsg([message], fds)

    def events(self):
        """Reads what the compositor sent until a whole message is there: (object, opcode, body)."""
        while True:
            if len(self.received) >= 8:
                target, word = struct.unpack_from("<II", self.received)
                size = word >> 16
                if len(self.received) >= size:
                    body, self.received = self.received[8:size], self.received[size:]
                    return target, word & 0xFFFF, body
            chunk = self.socket.recv(65536)
            if not chunk:
                raise SuiteStopped("the Wayland compositor closed the input connection")
            self.received += chunk

    def round_trip(self):
        """Waits until the compositor has handled every request sent before: wl_display.sync's
        callback comes after them. Keeps the registry's globals; stops on a protocol error."""
        callback = self.new_id()
        self.send(1, 0, struct.pack("<I", callback))
        while True:
            target, opcode, body = self.events()
            if target == callback:
                return
            if target == 1 and opcode == 0:  # wl_display.error
                raise SuiteStopped(f"the Wayland compositor refused the driver's input: {body[12:]!r}")
            if target == 2 and opcode == 0:  # wl_registry.global
                name, length = struct.unpack_from("<II", body)
                interface = body[8:8 + length - 1].decode()
                self.globals[interface] = name

    def bind(self, interface, version):
        if interface not in self.globals:
            raise SuiteStopped(f"the Wayland compositor offers no {interface}")
        new = self.new_id()
        text = interface.encode() + b"\0"
        text += b"\0" * (-len(text) % 4)
        self.send(2, 0, struct.pack("<II", self.globals[interface], len(interface) + 1) + text +
                  struct.pack("<II", version, new))
        return new

    @staticmethod
    def now():
        return int(time.monotonic() * 1000) & 0xFFFFFFFF

    # --- the keyboard --------------------------------------------------------------------------

    def keysym_name(self, key):
        """The keymap's name of a key given by name ("Tab") or by its character ("３")."""
        if len(key) != 1:
            return key
        name = ctypes.create_string_buffer(64)
        self.xkb.xkb_keysym_get_name(self.xkb.xkb_utf32_to_keysym(ord(key)), name, len(name))
        return name.value.decode()

    def upload_keymap(self, keys):
        """A keymap with each of `keys` on a key of its own, from XKB keycode 9 on."""
        self.keys = {key: index + 9 for index, key in enumerate(keys)}
        codes = "".join(f"<K{code}> = {code};\n" for code in self.keys.values())
        symbols = "".join(f"key <K{code}> {{[ {self.keysym_name(key)} ]}};\n"
                          for key, code in self.keys.items())
        keymap = (f'xkb_keymap {{\nxkb_keycodes "kestavo" {{\nminimum = 8;\n'
                  f'maximum = {max(self.keys.values()) + 1};\n{codes}}};\n'
                  f'xkb_types "kestavo" {{ include "complete" }};\n'
                  f'xkb_compatibility "kestavo" {{ include "complete" }};\n'
                  f'xkb_symbols "kestavo" {{\n{symbols}}};\n}};\n').encode() + b"\0"
        fd = os.memfd_create("kestavo-keymap")
        try:
            os.write(fd, keymap)
            self.send(self.keyboard, 0, struct.pack("<II", KEYMAP_FORMAT_XKB_V1, len(keymap)), fd)
            self.round_trip()
        finally:
            os.close(fd)
        # A program takes a new keymap in with its next key: a key that does nothing goes first.
        self.tap("Shift_L")

    def key(self, key, pressed):
        self.send(self.keyboard, 1, struct.pack("<III", self.now(), self.keys[key] - 8, int(pressed)))
        self.round_trip()

    def modifiers(self, mask):
        self.send(self.keyboard, 2, struct.pack("<IIII", mask, 0, 0, 0))
        self.round_trip()

    def tap(self, key, mask=0):
        """Presses and releases the key with the modifiers of `mask` held."""
        if key not in self.keys:
            self.upload_keymap(list(self.keys) + [key])
        if mask:
            self.modifiers(mask)
        self.key(key, True)
        self.key(key, False)
        if mask:
            self.modifiers(0)

    def press_keys(self, *keys):
        """Each of `keys` ("Tab", "ctrl+shift+Tab", "alt+F4") pressed and released in turn."""
        for combination in keys:
            *held, key = str(combination).split("+")
            unknown = [name for name in held if name not in MODIFIERS]
            if unknown:
                raise SuiteStopped(f"no modifier named {unknown[0]!r}")
            self.tap(key, sum(MODIFIERS[name] for name in held))

    def type_text(self, text):
        for character in text:
            self.tap(character)

    # --- the pointer ---------------------------------------------------------------------------

    def click(self, x, y, repeat=1):
        """Moves the pointer to (x, y) on the output and clicks the left button `repeat` times."""
        width, height = self.screen
        self.send(self.pointer, 1, struct.pack("<IIIII", self.now(), x, y, width, height))
        self.send(self.pointer, 4, struct.pack("<I", self.now()))  # frame
        for _ in range(repeat):
            for state in (1, 0):
                self.send(self.pointer, 2, struct.pack("<III", self.now(), BUTTON_LEFT, state))
                self.send(self.pointer, 4, struct.pack("<I", self.now()))
        self.round_trip()

    def close(self):
        self.socket.close()
