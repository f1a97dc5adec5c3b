"""Scratch Debian roots, made with debootstrap and apt from a recipe: the emulated machine's disk
(image.py) and the build and check roots of packaging/linux/build-packages, which use this file
and, through it, the end-to-end runs' time factor (../timing.py), but nothing else of the runs'.

Gets a recipe (a Debian suite, a second architecture if any, packages, locales, modules for an
initial RAM disk); makes the root in FOLDER/root with its log in FOLDER/setup.log; hands on the
root's path, a way to run commands inside it, and `bounded_run`, a command within its bound that
fails as a SetupError. Every command here has a bound from the time factor: generous ones for the
downloads and apt (MAKE_SECONDS is a whole root's).

Safety: the host's /dev, /sys and /proc are never bound into a root. Commands run in a private
mount and PID namespace with a fresh proc and tmpfs for /dev/shm and /tmp, on debootstrap's own
device nodes, and a root is deleted only when nothing under it is mounted.
"""

from __future__ import annotations

import os
import re
import shlex
import shutil
import subprocess
import sys
import time
from dataclasses import dataclass
from pathlib import Path

# The end-to-end runs' time factor is one folder up.
sys.path.insert(1, str(Path(__file__).resolve().parent.parent))
import timing  # noqa: E402

# Bounds before the time scale. The downloads come from a mirror of unknown speed: debootstrap's
# base takes 2 to 5 minutes and the emulated machine's packages 10 to 20 on a busy machine.
DELETE_SECONDS = 5 * 60
BOOTSTRAP_SECONDS = 30 * 60
INSTALL_SECONDS = 60 * 60
# A whole root's making (DebianRoot.make).
MAKE_SECONDS = DELETE_SECONDS + BOOTSTRAP_SECONDS + INSTALL_SECONDS


class SetupError(RuntimeError):
    """A root cannot be made or used; the message names what is missing."""


def bounded_run(argv, seconds: float, what: str, **kwargs) -> subprocess.CompletedProcess:
    """timing.run, with a command that outlives its bound failing as a SetupError naming `what`."""
    try:
        return timing.run(argv, seconds, **kwargs)
    except subprocess.TimeoutExpired:
        raise SetupError(f"{what} did not end within {timing.bound(seconds):.0f} s: stopped "
                         "(KESTAVO_E2E_TIME_SCALE gives a slow machine more time)") from None


@dataclass(frozen=True)
class Recipe:
    suite: str
    foreign_architecture: str | None
    packages: tuple[str, ...]
    # Generated with locale-gen, which the package "locales" brings.
    locales: tuple[str, ...] = ()
    # Kernel modules the initial RAM disk must carry (listed before any kernel is installed).
    initramfs_modules: tuple[str, ...] = ()


def host_mirror() -> str:
    """The Debian mirror the host's own apt uses."""
    sources = Path("/etc/apt/sources.list.d/debian.sources")
    if sources.exists():
        found = re.search(r"^URIs:\s*(\S+)", sources.read_text(), re.MULTILINE)
        if found:
            return found.group(1)
    listing = Path("/etc/apt/sources.list")
    if listing.exists():
        found = re.search(r"^deb\s+(?:\[[^]]*\]\s+)?(\S+)\s", listing.read_text(), re.MULTILINE)
        if found:
            return found.group(1)
    return "http://deb.debian.org/debian"


def mounts_under(path: Path) -> list[str]:
    """Mount points of this namespace at or below path."""
    prefix = str(path.resolve())
    points = []
    for line in Path("/proc/mounts").read_text().splitlines():
        point = line.split()[1].replace("\\040", " ")
        if point == prefix or point.startswith(prefix + "/"):
            points.append(point)
    return points


def delete_root(path: Path) -> None:
    """Deletes a root, refusing while anything is mounted under it."""
    if not path.exists():
        return
    mounted = mounts_under(path)
    if mounted:
        raise SetupError(f"not deleting {path}: still mounted there: {', '.join(mounted)}")
    bounded_run(["rm", "-rf", "--one-file-system", path], DELETE_SECONDS, f"deleting {path}",
                check=True)


# The environment of a command inside a root: none of the host's paths.
INSIDE_ENV = {"PATH": "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin",
              "HOME": "/root", "LANG": "C.UTF-8", "DEBIAN_FRONTEND": "noninteractive"}


def inside(root: Path, command: str, network: bool = True) -> list[str]:
    """argv that runs a shell command as root inside the root at `root`, in a private mount and
    PID namespace; without network, in a network namespace of its own too (so that an X server's
    abstract socket there cannot meet another one's). Run it with INSIDE_ENV."""
    isolate = "" if network else "unshare --net "
    script = (
        'set -e; r="$1"; shift\n'
        'mkdir -p "$r/proc" "$r/dev/shm" "$r/tmp"\n'
        'mount -t proc proc "$r/proc"\n'
        'mount -t tmpfs -o mode=1777 tmpfs "$r/dev/shm"\n'
        'mount -t tmpfs -o mode=1777 tmpfs "$r/tmp"\n'
        f'exec {isolate}chroot "$r" /bin/sh -c {shlex.quote(command)}\n')
    return ["unshare", "--mount", "--propagation", "private", "--pid", "--fork",
            "--kill-child", "sh", "-c", script, "sh", str(root)]


class DebianRoot:
    """A root made from a recipe in folder/root; with a stamp, kept and reused while complete."""

    def __init__(self, folder: Path, name: str, recipe: Recipe):
        self.name = name
        self.recipe = recipe
        self.folder = folder.resolve()
        self.path = self.folder / "root"
        self.log = self.folder / "setup.log"

    def make(self) -> None:
        """Makes the root afresh: Debian's base system, then the recipe's packages and locales."""
        for tool in ("debootstrap", "unshare", "chroot"):
            if shutil.which(tool) is None:
                raise SetupError(f"{tool} is missing on this machine (scripts/install-deps)")
        if os.geteuid() != 0:
            raise SetupError("making a Debian root needs root (debootstrap, chroot, mounts)")
        delete_root(self.path)
        self.folder.mkdir(parents=True, exist_ok=True)
        self.log.write_text("")
        began = time.monotonic()
        self._bootstrap()
        print(f"{self.name}: Debian {self.recipe.suite} base in {time.monotonic() - began:.0f} s "
              f"(log: {self.log})", flush=True)
        self._install()
        print(f"{self.name}: packages in {time.monotonic() - began:.0f} s", flush=True)

    def ensure(self, stamp: str) -> None:
        """Makes the root unless one whose stamp says `stamp` is there."""
        stamp_file = self.folder / "complete"
        if stamp_file.exists() and stamp_file.read_text() == stamp:
            return
        stamp_file.unlink(missing_ok=True)
        self.make()
        stamp_file.write_text(stamp)

    def run_inside(self, command: str, what: str, seconds: float) -> str:
        """Runs a shell command as root inside the root within bound(seconds); output goes to the
        log and is returned."""
        done = bounded_run(inside(self.path, command), seconds, f"{what} in the {self.name} root",
                           env=INSIDE_ENV, capture_output=True, text=True)
        with self.log.open("a") as log:
            log.write(f"$ {command}\n{done.stdout}{done.stderr}")
        if done.returncode != 0:
            tail = "\n".join((done.stdout + done.stderr).splitlines()[-15:])
            raise SetupError(f"{what} failed in the {self.name} root:\n{tail}")
        return done.stdout

    def _bootstrap(self) -> None:
        # debootstrap mounts proc and sysfs into the root while it works: in a private namespace
        # of its own those mounts never show on the host and go when it ends, however it ends.
        argv = ["unshare", "--mount", "--propagation", "private", "--pid", "--fork",
                "--kill-child", "debootstrap", "--variant=minbase", self.recipe.suite,
                str(self.path), host_mirror()]
        with self.log.open("a") as log:
            done = bounded_run(argv, BOOTSTRAP_SECONDS,
                               f"debootstrap of Debian {self.recipe.suite}", stdout=log,
                               stderr=subprocess.STDOUT)
        if done.returncode != 0:
            tail = "\n".join(self.log.read_text().splitlines()[-15:])
            raise SetupError(f"debootstrap of Debian {self.recipe.suite} failed:\n{tail}")
        shutil.copyfile("/etc/resolv.conf", self.path / "etc/resolv.conf")
        # A scratch root needs no sync after every file dpkg writes, which takes minutes.
        (self.path / "etc/dpkg/dpkg.cfg.d/kestavo-unsafe-io").write_text("force-unsafe-io\n")

    def _install(self) -> None:
        recipe = self.recipe
        steps = []
        if recipe.foreign_architecture:
            steps.append(f"dpkg --add-architecture {recipe.foreign_architecture}")
        steps.append("apt-get -q update")
        if recipe.initramfs_modules:
            steps += ["apt-get -q install -y --no-install-recommends initramfs-tools",
                      "printf '%s\\n' " + " ".join(recipe.initramfs_modules)
                      + " >> /etc/initramfs-tools/modules"]
        steps += ["apt-get -q install -y --no-install-recommends " + " ".join(recipe.packages),
                  "apt-get clean"]
        if recipe.locales:
            (self.path / "etc/locale.gen").write_text("".join(f"{line}\n" for line in recipe.locales))
            steps.append("locale-gen")
        self.run_inside(" && ".join(steps), f"installing the packages of {self.name}",
                        INSTALL_SECONDS)
