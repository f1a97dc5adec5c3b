"""One boot of the emulated machine: qemu-system-x86_64 under TCG (no /dev/kvm needed) on the
cached image, with a second small disk carrying a job in and its results out.

The job is a folder holding a shell script `run`; the guest's init runs it from the job disk as
its working folder and leaves everything it writes under /job/out, read back with debugfs after
the machine powered off. The root's disk is used with snapshot=on unless writable: a run changes
nothing in the cache.
"""

from __future__ import annotations

import re
import shutil
import subprocess
import threading
import time
from dataclasses import dataclass
from pathlib import Path
from typing import TextIO

from debian_root import SetupError

GUEST_INIT = "/usr/local/sbin/kestavo-init"
# The firmware's screen resets and colours: not for a log.
TERMINAL_CONTROL = re.compile(r"\x1b(?:\[[0-9;?]*[A-Za-z]|c)|\r")
# Room on the job disk for what a run brings back (logs, screenshots) beyond what it carries in.
JOB_SLACK_MIB = 256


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
    def __init__(self, image, writable: bool = False):
        self.image = image
        self.writable = writable

    def argv(self, job_disk: Path) -> list[str]:
        root_disk = f"file={self.image.disk},format=raw,if=virtio,cache=unsafe"
        if not self.writable:
            root_disk += ",snapshot=on"
        return ["qemu-system-x86_64", "-accel", "tcg,thread=multi", "-smp", "2", "-m", "3G",
                "-cpu", "qemu64", "-nographic", "-nic", "none", "-no-reboot",
                "-kernel", str(self.image.kernel), "-initrd", str(self.image.initrd),
                "-append", f"root=/dev/vda rw console=ttyS0 quiet panic=-1 init={GUEST_INIT}",
                "-drive", root_disk,
                "-drive", f"file={job_disk},format=raw,if=virtio,cache=unsafe"]

    def run(self, job: Path, out: Path, timeout: float, console: TextIO) -> Result:
        """Boots with the job, copies its output to `console` as it comes, waits for the power
        off (killing the machine after `timeout` s) and reads /out back into `out`."""
        started = time.monotonic()
        job_disk = job.parent / f"{job.name}.img"
        job_disk.unlink(missing_ok=True)
        size = folder_mib(job) + JOB_SLACK_MIB
        made = subprocess.run(["mke2fs", "-q", "-F", "-t", "ext4", "-d", str(job), str(job_disk),
                               f"{size}M"], capture_output=True, text=True, check=False)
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

        reader = threading.Thread(target=copy, daemon=True)
        reader.start()
        try:
            machine.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            machine.kill()
            machine.wait()
            console.write(f"\nthe machine did not power off within {timeout:.0f} s: killed\n")
        reader.join(timeout=10)
        if machine.returncode not in (0, -9):
            console.write(f"qemu ended with exit code {machine.returncode}\n")
        shutil.rmtree(out, ignore_errors=True)
        out.mkdir(parents=True)
        subprocess.run(["debugfs", "-R", f"rdump /out {out}", str(job_disk)],
                       capture_output=True, check=False)
        job_disk.unlink(missing_ok=True)
        status_file = out / "out" / "status"
        status = int(status_file.read_text()) if status_file.exists() else None
        return Result(status, out / "out", time.monotonic() - started, "".join(lines[-20:]))


def folder_mib(path: Path) -> int:
    """What a folder holds, in MiB, as du counts it."""
    done = subprocess.run(["du", "-sm", "--one-file-system", str(path)], capture_output=True,
                          text=True, check=True)
    return int(done.stdout.split()[0])
