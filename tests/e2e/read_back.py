"""The client of a read-back helper, one long-lived process of a run: the Win32 helper
(win32/driver.cpp) for the Windows program, the AT-SPI helper (atspi_helper.py) for the Linux one.
Both speak the protocol of read_back_protocol.md. A Wine process costs seconds to start under
emulation, so one process answers every question of a run. Every exchange is bounded (timing).
"""
import json
import queue
import select
import subprocess
import threading
import time
from pathlib import Path

import timing

# How long the first answer may take: the Wine process starts first.
START_SECONDS = 60
# How long any other answer may take beyond the wait the command itself was given.
ANSWER_SECONDS = 20
# How long a control of the program may take to answer the helper before it counts as busy.
SEND_SECONDS = 5
# How long the helper may take to take a command in, or to end once told to.
PIPE_SECONDS = 10


class HelperError(Exception):
    """The helper could not be started or gave no answer: nothing is known about the program."""


class ReadBackHelper:
    def __init__(self, launcher, helper_exe, env, work):
        """`launcher` starts the helper (a Wine, or Debian's Python)."""
        self.launcher, self.helper_exe, self.env = launcher, helper_exe, env
        self.log_path = Path(work) / "helper.err"
        self.process = None
        self.answers = queue.Queue()
        # Each command's id, which its answer carries back: an answer that came too late for the
        # question before is told from the one awaited, and dropped.
        self.last_id = 0

    def ask(self, *fields, wait_ms=0):
        """The helper's answer to one command, a dict with "ok". `wait_ms` is the wait the command
        is given inside the helper; the answer may take that long and more. A helper that ended
        or fell silent ends the run: what it would say next is not known."""
        if self.process is None:
            self._start()
        return self._exchange(fields, wait_ms / 1000 + timing.bound(ANSWER_SECONDS))

    def close(self):
        if self.process is None:
            return
        process, self.process = self.process, None
        if process.poll() is None:
            try:
                process.stdin.close()
                process.wait(timeout=timing.bound(PIPE_SECONDS))
            except (OSError, subprocess.TimeoutExpired):
                process.kill()
                process.wait(timeout=timing.bound(PIPE_SECONDS))

    def _start(self):
        with self.log_path.open("ab") as log:
            self.process = self.launcher.popen([self.helper_exe], self.env, stdin=subprocess.PIPE,
                                               stdout=subprocess.PIPE, stderr=log)
        # A queue of its own per process, so that a late answer of an ended one is never read.
        self.answers = queue.Queue()
        threading.Thread(target=_read_lines, args=(self.process.stdout, self.answers),
                         daemon=True).start()
        self._exchange(("ready", int(timing.bound(SEND_SECONDS) * 1000)), timing.bound(START_SECONDS))

    def _exchange(self, fields, seconds):
        self.last_id += 1
        line = "\t".join(map(str, (self.last_id, *fields))).encode() + b"\n"
        try:
            # A command line is shorter than a pipe's atomic write: once the pipe takes any, it
            # takes the line whole, without blocking.
            if not select.select([], [self.process.stdin], [], timing.bound(PIPE_SECONDS))[1]:
                raise HelperError(f"it took no command within {timing.bound(PIPE_SECONDS):.0f} s")
            self.process.stdin.write(line)
            self.process.stdin.flush()
        except OSError as error:
            raise HelperError(f"cannot write to it ({error}){self._ended()}") from error
        end = time.monotonic() + seconds
        while True:
            try:
                answer = self.answers.get(timeout=max(0, end - time.monotonic()))
            except queue.Empty:
                raise HelperError(f"no answer to {fields[0]} within {seconds:.0f} s") from None
            if answer is None:
                raise HelperError(f"it ended without an answer{self._ended()}")
            try:
                parsed = json.loads(answer)
            except ValueError:
                raise HelperError(f"not one JSON line: {answer[:200]!r}") from None
            if "ok" not in parsed or not isinstance(parsed.get("id"), int):
                raise HelperError(f"an answer without ok or id: {answer[:200]!r}")
            if parsed["id"] == self.last_id:
                return parsed
            if parsed["id"] > self.last_id:
                raise HelperError(f"an answer to a question not asked: {answer[:200]!r}")
            # An answer to a question that timed out before: dropped.

    def _ended(self):
        try:
            code = self.process.wait(timeout=timing.bound(2))
        except subprocess.TimeoutExpired:
            return ""
        tail = self.log_path.read_text(errors="replace").strip()[-300:] if self.log_path.exists() else ""
        return f": exit code {code}, {tail or 'nothing on stderr'}"


def _read_lines(stream, answers):
    """Hands each line of the helper's output to `answers`; None when the output ends."""
    for raw in stream:
        answers.put(raw.decode("utf-8", "replace"))
    answers.put(None)
