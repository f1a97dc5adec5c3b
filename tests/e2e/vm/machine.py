"""One boot of the emulated machine: qemu-system-x86_64 under TCG (no /dev/kvm needed) on the
cached image, with a second small disk carrying a job in and its results out.

The job is a folder holding a shell script `run`; the guest's init (init, beside this file) runs it
from the job disk as its working folder and leaves everything it writes under /job/out, read back
with debugfs after the machine powered off. The root's disk is used with snapshot=on unless
writable: a run changes nothing in the cache. Every step has a bound from the time factor
(../timing.py): the boot the caller's, the job disk's making and reading STEPS_SECONDS in all.
"""

from __future__ import annotations

import re
import shutil
import subprocess
import sys
import threading
import time
from dataclasses import dataclass
from pathlib import Path
from typing import TextIO

from debian_root import SetupError, bounded_run

# The end-to-end runs' time factor is one folder up.
sys.path.insert(1, str(Path(__file__).resolve().parent.parent))
import timing  # noqa: E402

GUEST_INIT = "/usr/local/sbin/kestavo-init"
# The firmware's screen resets and colours: not for a log.
TERMINAL_CONTROL = re.compile(r"\x1b(?:\[[0-9;?]*[A-Za-z]|c)|\r")
# The machine's CPUs: the suites run in as many lanes (guest_runs.py).
CPUS = 2
# Room on the job disk for what a run brings back (logs, screenshots) beyond what it carries in.
JOB_SLACK_MIB = 256
# Bounds before the time scale: measuring, making or reading a disk of a few hundred MiB; qemu's
# end once killed; the console's last lines after qemu ended.
DISK_SECONDS = 5 * 60
KILLED_SECONDS = 30
CONSOLE_SECONDS = 10
# All of one boot's steps besides the boot itself (Machine.run).
STEPS_SECONDS = 3 * DISK_SECONDS + KILLED_SECONDS + CONSOLE_SECONDS


@dataclass
class Result:
    status: int | None  # the job's exit code; None when it left none
    out: Path
    seconds: float
    console_tail: str

    def why(self) -> str:
        if self.status is None:
            return f"the machine left no exit code; its console ended with:\n{self.console_tail}"
        return f"exit code {self.status}"


class Machine:
    def __init__(self, image, writable: bool = False, counted: bool = False):
        self.image = image
        self.writable = writable
        # Counted: the guest's clock advances by the instructions it runs, one ns each, and at the
        # host's pace only while the guest is idle: a time measured in it counts the guest's work,
        # not the host's load. One CPU: a second never comes up on qemu 7.2 with counted
        # instructions.
        self.counted = counted

    def argv(self, job_disk: Path) -> list[str]:
        root_disk = f"file={self.image.disk},format=raw,if=virtio,cache=unsafe"
        if not self.writable:
            root_disk += ",snapshot=on"
        accel = ["-accel", "tcg,thread=single", "-icount", "shift=0,sleep=on", "-smp", "1"] \
            if self.counted else ["-accel", "tcg,thread=multi", "-smp", str(CPUS)]
        return ["qemu-system-x86_64", *accel, "-m", "3G",
                "-cpu", "qemu64", "-nographic", "-nic", "none", "-no-reboot",
                "-kernel", str(self.image.kernel), "-initrd", str(self.image.initrd),
                "-append", f"root=/dev/vda rw console=ttyS0 quiet panic=-1 init={GUEST_INIT}",
                "-drive", root_disk,
                "-drive", f"file={job_disk},format=raw,if=virtio,cache=unsafe"]

    def run(self, job: Path, out: Path, seconds: float, console: TextIO) -> Result:
        """Boots with the job, copies its output to `console` as it comes, waits for the power
        off (killing the machine after bound(seconds)) and reads /out back into `out`."""
        started = time.monotonic()
        job_disk = job.parent / f"{job.name}.img"
        job_disk.unlink(missing_ok=True)
        size = folder_mib(job) + JOB_SLACK_MIB
        made = bounded_run(["mke2fs", "-q", "-F", "-t", "ext4", "-d", job, job_disk, f"{size}M"],
                           DISK_SECONDS, "making the job disk", capture_output=True, text=True)
        if made.returncode != 0:
            raise SetupError(f"mke2fs could not make the job disk: {made.stderr.strip()}")
        machine = subprocess.Popen(self.argv(job_disk), stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        lines: list[str] = []

        def copy() -> None:
            assert machine.stdout is not None
            for raw in machine.stdout:
                line = TERMINAL_CONTROL.sub("", raw.decode("utf-8", "replace"))
                lines.append(line)
                del lines[:-40]
                console.write(line)
                console.flush()

        # The console is read until qemu ends, and waited for only as long after that.
        reader = threading.Thread(target=copy, daemon=True)
        reader.start()
        try:
            machine.wait(timeout=timing.bound(seconds))
        except subprocess.TimeoutExpired:
            machine.kill()
            try:
                machine.wait(timeout=timing.bound(KILLED_SECONDS))
            except subprocess.TimeoutExpired:
                raise SetupError(f"qemu (pid {machine.pid}) did not end within "
                                 f"{timing.bound(KILLED_SECONDS):.0f} s of being killed") from None
            console.write(f"\nthe machine did not power off within {timing.bound(seconds):.0f} s: "
                          "killed\n")
        reader.join(timeout=timing.bound(CONSOLE_SECONDS))
        if reader.is_alive():
            console.write("\nthe machine's console was still open after qemu ended: left unread\n")
        if machine.returncode not in (0, -9):
            console.write(f"qemu ended with exit code {machine.returncode}\n")
        shutil.rmtree(out, ignore_errors=True)
        out.mkdir(parents=True)
        bounded_run(["debugfs", "-R", f"rdump /out {out}", job_disk], DISK_SECONDS,
                    "reading the job disk back", capture_output=True)
        job_disk.unlink(missing_ok=True)
        status_file = out / "out" / "status"
        status = int(status_file.read_text()) if status_file.exists() else None
        return Result(status, out / "out", time.monotonic() - started, "".join(lines[-20:]))


def folder_mib(path: Path) -> int:
    """What a folder holds, in MiB, as du counts it."""
    done = bounded_run(["du", "-sm", "--one-file-system", path], DISK_SECONDS,
                       f"measuring {path}", capture_output=True, text=True, check=True)
    return int(done.stdout.split()[0])
