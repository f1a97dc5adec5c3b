"""The driver's own connection to the X server, through libX11 and libXtst by ctypes: one a
process, to the screen DISPLAY names. x_input.py sends input through it, x_windows.py asks what the
server knows of windows; neither starts a process (a start of xdotool or xprop costs about 0.4 s
here, many times that in the emulated machine). An X error (a window gone while it is asked about)
is taken as no answer, not as the end of the process, libX11's default."""
import ctypes
import ctypes.util
import os

from failures import SuiteStopped

Display = ctypes.c_void_p
Window = Atom = ctypes.c_ulong


def library(name):
    path = ctypes.util.find_library(name)
    if path is None:
        raise SuiteStopped(f"lib{name} is missing: the driver talks to the X server through it")
    return ctypes.CDLL(path)


def prototypes(x11, xtest):
    """Argument and result types of every call made, so that ctypes passes 64-bit values whole."""
    int_p, ulong_p = ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)
    calls = [
        (x11.XOpenDisplay, Display, [ctypes.c_char_p]),
        (x11.XDefaultRootWindow, Window, [Display]),
        (x11.XInternAtom, Atom, [Display, ctypes.c_char_p, ctypes.c_int]),
        (x11.XGetWindowProperty, ctypes.c_int, [Display, Window, Atom, ctypes.c_long,
                                                ctypes.c_long, ctypes.c_int, Atom, ulong_p, int_p,
                                                ulong_p, ulong_p,
                                                ctypes.POINTER(ctypes.c_void_p)]),
        (x11.XQueryTree, ctypes.c_int, [Display, Window, ulong_p, ulong_p,
                                        ctypes.POINTER(ctypes.POINTER(Window)),
                                        ctypes.POINTER(ctypes.c_uint)]),
        (x11.XGetWindowAttributes, ctypes.c_int, [Display, Window, ctypes.c_void_p]),
        (x11.XTranslateCoordinates, ctypes.c_int, [Display, Window, Window, ctypes.c_int,
                                                   ctypes.c_int, int_p, int_p, ulong_p]),
        (x11.XSendEvent, ctypes.c_int, [Display, Window, ctypes.c_int, ctypes.c_long,
                                        ctypes.c_void_p]),
        (x11.XFree, ctypes.c_int, [ctypes.c_void_p]),
        (x11.XSync, ctypes.c_int, [Display, ctypes.c_int]),
        (x11.XAutoRepeatOff, ctypes.c_int, [Display]),
        (x11.XGetKeyboardControl, ctypes.c_int, [Display, ctypes.c_void_p]),
        (x11.XGetImage, ctypes.POINTER(XImage), [Display, Window, ctypes.c_int, ctypes.c_int,
                                                 ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                                 ctypes.c_int]),
        (x11.XDestroyImage, ctypes.c_int, [ctypes.POINTER(XImage)]),
        (x11.XStringToKeysym, ctypes.c_ulong, [ctypes.c_char_p]),
        (x11.XKeysymToKeycode, ctypes.c_ubyte, [Display, ctypes.c_ulong]),
        (x11.XkbKeycodeToKeysym, ctypes.c_ulong, [Display, ctypes.c_ubyte, ctypes.c_int,
                                                  ctypes.c_int]),
        (xtest.XTestFakeKeyEvent, ctypes.c_int, [Display, ctypes.c_uint, ctypes.c_int,
                                                 ctypes.c_ulong]),
        (xtest.XTestFakeButtonEvent, ctypes.c_int, [Display, ctypes.c_uint, ctypes.c_int,
                                                    ctypes.c_ulong]),
        (xtest.XTestFakeMotionEvent, ctypes.c_int, [Display, ctypes.c_int, ctypes.c_int,
                                                    ctypes.c_int, ctypes.c_ulong]),
    ]
    for function, result, arguments in calls:
        function.restype, function.argtypes = result, arguments


class KeyboardState(ctypes.Structure):
    """Xlib's XKeyboardState."""
    _fields_ = [("key_click_percent", ctypes.c_int), ("bell_percent", ctypes.c_int),
                ("bell_pitch", ctypes.c_uint), ("bell_duration", ctypes.c_uint),
                ("led_mask", ctypes.c_ulong), ("global_auto_repeat", ctypes.c_int),
                ("auto_repeats", ctypes.c_char * 32)]


class XImage(ctypes.Structure):
    """The start of Xlib's XImage, as far as it is read."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong),
                ("blue_mask", ctypes.c_ulong)]


ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, Display, ctypes.c_void_p)


class Connection:
    def __init__(self, display_name):
        self.x11, self.xtest = library("X11"), library("Xtst")
        prototypes(self.x11, self.xtest)
        # Kept referenced: libX11 calls it for as long as the process runs.
        self.ignore_errors = ERROR_HANDLER(lambda display, event: 0)
        self.x11.XSetErrorHandler.restype = ctypes.c_void_p
        self.x11.XSetErrorHandler.argtypes = [ERROR_HANDLER]
        self.x11.XSetErrorHandler(self.ignore_errors)
        self.display = self.x11.XOpenDisplay(display_name.encode())
        if not self.display:
            raise SuiteStopped(f"cannot open the X display {display_name}")
        self.root = self.x11.XDefaultRootWindow(self.display)
        self.atoms = {}

    def atom(self, name):
        if name not in self.atoms:
            self.atoms[name] = self.x11.XInternAtom(self.display, name.encode(), False)
        return self.atoms[name]


_connections = {}


def connection():
    """This process's connection to the screen DISPLAY names now."""
    name = os.environ.get("DISPLAY", "")
    if name not in _connections:
        _connections[name] = Connection(name)
    return _connections[name]
