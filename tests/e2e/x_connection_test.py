#!/usr/bin/python3
"""The driver's X connection (x_connection.py) against an X server that stops answering (Xvfb
held with SIGSTOP): a call ends at its round trip's bound, or sooner at a signal whose handler
raises (the driver's deadline), and once the server answers again the next call works, on a new
connection. Catches a round trip left to wait forever and a connection reused half read after a
cut (its next call would wait on python-xlib's own locks, or read another request's reply)."""
import math
import os
import signal
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import timing  # noqa: E402
import x_connection  # noqa: E402
import x_image  # noqa: E402
import x_input  # noqa: E402
import x_windows  # noqa: E402
from failures import SuiteStopped  # noqa: E402
from x_session import Processes, first_line  # noqa: E402

# Short bounds, so that the cases take seconds; the slack is what a busy machine may add.
BOUND_SECONDS = 1
SLACK_SECONDS = 20


def deadline(signum, frame):
    raise SuiteStopped("the deadline passed")


class StoppedServer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.processes = Processes()
        read_end, write_end = os.pipe()
        cls.xvfb = cls.processes.start(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
                                        "-noreset"], pass_fds=(write_end,),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = first_line(read_end, 30)
        if not number:
            raise SuiteStopped("Xvfb did not start")
        os.environ["DISPLAY"] = f":{number}"
        signal.signal(signal.SIGALRM, deadline)

    @classmethod
    def tearDownClass(cls):
        cls.processes.close()

    def test_a_call_ends_and_the_next_works_once_the_server_answers(self):
        # (what ends the wait, its round trip's bound, the alarm's seconds (where the bound ends
        # it, the alarm ends a wait that has none), whether the call opens a new connection, whose
        # first words then never come back; the call; what it says)
        cases = [("the bound", BOUND_SECONDS, SLACK_SECONDS, False, x_windows.active_window,
                  "gave no answer"),
                 ("the bound, a picture", BOUND_SECONDS, SLACK_SECONDS, False,
                  lambda: x_image.grab(x_windows.root(), 0, 0, 64, 64), "gave no answer"),
                 ("the bound, a new connection", BOUND_SECONDS, SLACK_SECONDS, True,
                  x_input.repeats, "gave no answer"),
                 ("a signal", 10 * SLACK_SECONDS, 1, False, x_input.repeats, "deadline passed"),
                 ("a signal, a new connection", 10 * SLACK_SECONDS, 1, True, x_input.repeats,
                  "deadline passed")]
        self.assertTrue(x_input.repeats())  # connected, and answered
        for what, bound, alarm, fresh, call, words in cases:
            with self.subTest(what):
                if fresh:
                    x_connection._connections.clear()
                x_connection.ROUND_TRIP_SECONDS = bound
                os.kill(self.xvfb.pid, signal.SIGSTOP)
                started = time.monotonic()
                signal.alarm(math.ceil(timing.bound(alarm)))
                try:
                    with self.assertRaisesRegex(SuiteStopped, words):
                        call()
                finally:
                    signal.alarm(0)
                    os.kill(self.xvfb.pid, signal.SIGCONT)
                self.assertLess(time.monotonic() - started, timing.bound(SLACK_SECONDS))
                # A connection reused after the cut would wait on its own locks: the alarm ends
                # that wait too.
                x_connection.ROUND_TRIP_SECONDS = SLACK_SECONDS
                signal.alarm(math.ceil(timing.bound(SLACK_SECONDS)))
                try:
                    self.assertNotEqual(x_windows.root(), 0)
                    self.assertEqual(x_image.grab(x_windows.root(), 0, 0, 2, 1).width, 2)
                finally:
                    signal.alarm(0)

if __name__ == "__main__":
    unittest.main()
