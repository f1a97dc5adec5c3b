"""The driver's own connection to the X server, through python-xlib (the X protocol spoken in
Python over a socket): one a process, to the screen DISPLAY names. x_input.py sends input through
it, x_windows.py asks what the server knows of windows, x_image.py reads pixels; none starts a
process (a start of xdotool or xprop costs about 0.4 s here, many times that in the emulated
machine).

Every round trip is bounded: python-xlib waits for its socket in select() with no timeout, so its
module is given a select() that waits at most bound(ROUND_TRIP_SECONDS) and stops the call with
SuiteStopped past that, rather than hang on a server that no longer answers. The wait is Python
blocked in a system call, so a signal handler (the driver's deadline) runs in it and can stop it
too. A connection a call was cut short in may hold half a reply, so it is dropped and the next
call opens a new one. An X error (a window gone while it is asked about) is taken as no answer."""
import contextlib
import os
import select

import Xlib.display
import Xlib.error
import Xlib.protocol.display

import timing
from failures import SuiteStopped

# A round trip takes milliseconds; a server that has not answered in this long is not going to.
ROUND_TRIP_SECONDS = 10


class _BoundedSelect:
    """select as python-xlib calls it (select.select, select.error), with its endless waits
    bounded. Its polls (a timeout of 0) are left as they are."""

    error = select.error

    @staticmethod
    def select(readable, writable, exceptional, timeout=None):
        if timeout is not None:
            return select.select(readable, writable, exceptional, timeout)
        seconds = timing.bound(ROUND_TRIP_SECONDS)
        ready = select.select(readable, writable, exceptional, seconds)
        if not any(ready):
            raise SuiteStopped(f"the X server {os.environ.get('DISPLAY', '')} gave no answer "
                               f"within {seconds:.0f} s")
        return ready


if Xlib.protocol.display.select is not select:
    raise SuiteStopped("this python-xlib does not wait through select.select: its round trips "
                       "cannot be bounded here")
Xlib.protocol.display.select = _BoundedSelect


class Connection:
    def __init__(self, display_name):
        try:
            self.display = Xlib.display.Display(display_name)
        except (Xlib.error.DisplayError, Xlib.error.XauthError, OSError) as error:
            raise SuiteStopped(f"cannot open the X display {display_name}: {error}") from None
        # Errors of requests that have no reply (input to a window gone) would be printed.
        self.display.set_error_handler(lambda error, request: None)
        self.root = self.display.screen().root
        self.atoms = {}

    def atom(self, name):
        if name not in self.atoms:
            self.atoms[name] = self.display.intern_atom(name)
        return self.atoms[name]

    def window(self, window):
        return self.display.create_resource_object("window", int(window))

    def close(self):
        """Closes the socket alone: python-xlib's own close would first send what is queued."""
        self.display.display.socket.close()


_connections = {}


@contextlib.contextmanager
def asking():
    """`with asking() as x:` around requests to the X server: x is the connection to the screen
    DISPLAY names now, dropped when a call through it was cut short (its bound, the run's
    deadline, the server gone). An X error leaves it as it was."""
    name = os.environ.get("DISPLAY", "")
    if name not in _connections:
        _connections[name] = Connection(name)
    x = _connections[name]
    try:
        yield x
    except Xlib.error.XError:
        raise
    except BaseException as error:
        if _connections.get(name) is x:
            del _connections[name]
        x.close()
        if isinstance(error, Xlib.error.ConnectionClosedError):
            raise SuiteStopped(f"the X server {name} closed the driver's connection: "
                               f"{error}") from None
        raise
