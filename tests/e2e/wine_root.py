"""Scratch Debian roots holding a Wine that runs 32-bit Windows programs.

Debian 12's 32-bit Wine ("wine32") runs where the kernel runs 32-bit ELF code; the emulated
machine (vm_image.py) is made from such a root and brings a kernel that does. The host's own Wine
is never touched: the i386 architecture is added inside the root.

Safety: the host's /dev, /sys and /proc are never bound into a root. Commands run in a private
mount and PID namespace with a fresh proc and a tmpfs for /dev/shm, on debootstrap's own device
nodes, and a root is deleted only when nothing under it is mounted.
"""

from __future__ import annotations

import contextlib
import os
import re
import shlex
import shutil
import signal
import subprocess
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path


class SetupError(RuntimeError):
    """A root cannot be made or used; the message names what is missing."""


@dataclass(frozen=True)
class Recipe:
    suite: str
    foreign_architecture: str | None
    packages: tuple[str, ...]
    # The wineserver the route's Wine talks to, as a path inside the root.
    wineserver: str
    # Kernel modules the initial RAM disk must carry (listed before any kernel is installed).
    initramfs_modules: tuple[str, ...] = ()


RECIPES = {
    "wine32": Recipe(
        suite="bookworm",
        foreign_architecture="i386",
        packages=("wine", "wine32:i386", "fonts-wqy-microhei", "locales"),
        wineserver="/usr/lib/wine/wineserver32",
    ),
}

LOCALES = ("zh_CN.UTF-8 UTF-8", "en_US.UTF-8 UTF-8")
# Bumped whenever what a complete root holds changes, so that an older root is made again.
RECIPE_VERSION = "1"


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


# A tiny 32-bit program exits with its code segment selector. Run by an x86-64 kernel it has the
# kernel's 32-bit compatibility selector; run by an emulator registered in binfmt_misc (qemu's user
# mode, under which Wine hangs) it has whatever the emulator makes up, so it does not count.
ELF32_PROBE = """
.globl _start
_start:
    movw %cs, %bx
    movzwl %bx, %ebx
    movl $1, %eax
    int $0x80
"""
COMPAT_CODE_SEGMENT = 0x23
KERNEL_NEEDS = "a kernel that runs 32-bit ELF programs (IA32 emulation)"


def binfmt_i386_handlers() -> list[str]:
    """The enabled binfmt_misc entries that would hand a 32-bit x86 ELF to an interpreter."""
    handlers = []
    folder = Path("/proc/sys/fs/binfmt_misc")
    for entry in folder.glob("*") if folder.is_dir() else ():
        if entry.name in ("register", "status"):
            continue
        with contextlib.suppress(OSError):
            text = entry.read_text()
            # The magic of an ELF of class 32, little-endian, machine 3 (i386).
            if text.startswith("enabled") and re.search(r"magic 7f454c4601\S*0300", text):
                handlers.append(entry.name)
    return handlers


def kernel_refusal() -> str | None:
    """How this kernel refuses 32-bit ELF code, or None when it runs it."""
    with tempfile.TemporaryDirectory() as scratch:
        source, obj, binary = (Path(scratch) / name for name in ("probe.s", "probe.o", "probe"))
        source.write_text(ELF32_PROBE)
        try:
            subprocess.run(["as", "--32", "-o", obj, source], check=True, capture_output=True)
            subprocess.run(["ld", "-m", "elf_i386", "-o", binary, obj], check=True,
                           capture_output=True)
        except (OSError, subprocess.CalledProcessError) as error:
            raise SetupError(f"cannot build the kernel probe with as/ld (binutils): {error}")
        try:
            code = subprocess.run([binary], check=False, timeout=60).returncode
        except OSError as error:  # "exec format error"
            return error.strerror.lower()
        except subprocess.TimeoutExpired:
            return "the probe did not end"
    if code == COMPAT_CODE_SEGMENT:
        return None
    if code < 0:
        return f"killed by {signal.Signals(-code).name}"
    handlers = binfmt_i386_handlers()
    if handlers:
        return (f"32-bit code runs only through binfmt_misc's {', '.join(handlers)} "
                f"(code segment {code:#x}, not the kernel's)")
    return f"code segment {code:#x}, not the kernel's 32-bit one"


def kernel_runs_32bit() -> bool:
    return kernel_refusal() is None


def probe_line() -> str:
    """One line on which route the 32-bit program takes here, and why."""
    refusal = kernel_refusal()
    if refusal is None:
        return "32-bit Windows runs: wine32 route (this kernel runs 32-bit ELF programs)"
    return (f"32-bit Windows runs: vm route, an emulated machine (wine32 needs {KERNEL_NEEDS}: "
            f"{refusal})")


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
    subprocess.run(["rm", "-rf", "--one-file-system", str(path)], check=True)


def namespace_script(root: Path, command: str) -> list[str]:
    """argv that runs a shell command in a private mount and PID namespace, in root."""
    script = (
        'set -e; r="$1"; shift\n'
        'mkdir -p "$r/proc" "$r/dev/shm" "$r/tmp"\n'
        'mount -t proc proc "$r/proc"\n'
        'mount -t tmpfs -o mode=1777 tmpfs "$r/dev/shm"\n'
        'mount -t tmpfs -o mode=1777 tmpfs "$r/tmp"\n'
        f"{command}\n")
    return ["unshare", "--mount", "--propagation", "private", "--pid", "--fork",
            "--kill-child", "sh", "-c", script, "sh", str(root)]


ROOT_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"


class Root:
    """A scratch root made from a recipe: made once, reused while complete."""

    def __init__(self, folder: Path, name: str, recipe: Recipe):
        self.route = name
        self.recipe = recipe
        self.folder = folder.resolve()
        self.path = self.folder / "root"
        self.stamp = self.folder / "complete"
        self.log = self.folder / "setup.log"

    def fingerprint(self) -> str:
        """What a complete root holds; a root holding anything else is made again."""
        return f"{RECIPE_VERSION} {self.recipe!r}\n"

    def complete(self) -> bool:
        return self.stamp.exists() and self.stamp.read_text() == self.fingerprint()

    def ensure(self) -> float:
        """Makes the root unless a complete one is there; returns the seconds it took."""
        began = time.monotonic()
        if self.complete():
            return time.monotonic() - began
        for tool in ("debootstrap", "unshare", "nsenter", "chroot"):
            if shutil.which(tool) is None:
                raise SetupError(f"{tool} is missing on this machine (scripts/install-deps)")
        if os.geteuid() != 0:
            raise SetupError("making a Wine root needs root (debootstrap, chroot, mounts)")
        self.stamp.unlink(missing_ok=True)
        delete_root(self.path)
        self.folder.mkdir(parents=True, exist_ok=True)
        self.log.write_text("")
        print(f"making the {self.route} root in {self.path} (log: {self.log})", flush=True)
        self._bootstrap()
        self._install()
        self._strip_windows_debug_sections()
        self.stamp.write_text(self.fingerprint())
        return time.monotonic() - began

    def run_inside(self, command: str, what: str) -> str:
        """Runs a shell command as root inside the root; output goes to the log and is returned."""
        argv = namespace_script(self.path, f'exec chroot "$r" /bin/sh -c {shlex.quote(command)}')
        env = {"PATH": ROOT_PATH, "HOME": "/root", "LANG": "C.UTF-8",
               "DEBIAN_FRONTEND": "noninteractive"}
        done = subprocess.run(argv, env=env, capture_output=True, text=True, check=False)
        with self.log.open("a") as log:
            log.write(f"$ {command}\n{done.stdout}{done.stderr}")
        if done.returncode != 0:
            tail = "\n".join((done.stdout + done.stderr).splitlines()[-15:])
            raise SetupError(f"{what} failed in the {self.route} root:\n{tail}")
        return done.stdout

    def _bootstrap(self) -> None:
        # debootstrap mounts proc and sysfs into the root while it works: in a private namespace
        # of its own those mounts never show on the host and go when it ends, however it ends.
        argv = ["unshare", "--mount", "--propagation", "private", "--pid", "--fork",
                "--kill-child", "debootstrap", "--variant=minbase", self.recipe.suite,
                str(self.path), host_mirror()]
        with self.log.open("a") as log:
            done = subprocess.run(argv, stdout=log, stderr=subprocess.STDOUT, check=False)
        if done.returncode != 0:
            tail = "\n".join(self.log.read_text().splitlines()[-15:])
            raise SetupError(f"debootstrap of Debian {self.recipe.suite} failed:\n{tail}")
        shutil.copyfile("/etc/resolv.conf", self.path / "etc/resolv.conf")

    def _install(self) -> None:
        recipe = self.recipe
        locale_gen = self.path / "etc/locale.gen"
        locale_gen.parent.mkdir(parents=True, exist_ok=True)
        locale_gen.write_text("".join(f"{line}\n" for line in LOCALES))
        steps = []
        if recipe.foreign_architecture:
            steps.append(f"dpkg --add-architecture {recipe.foreign_architecture}")
        steps.append("apt-get -q update")
        if recipe.initramfs_modules:
            steps += ["apt-get -q install -y --no-install-recommends initramfs-tools",
                      "printf '%s\\n' " + " ".join(recipe.initramfs_modules)
                      + " >> /etc/initramfs-tools/modules"]
        steps += [
            "apt-get -q install -y --no-install-recommends " + " ".join(recipe.packages),
            "apt-get clean",
            "locale-gen",
        ]
        self.run_inside(" && ".join(steps), "installing Wine")
        if not list(self.path.glob("usr/lib/**/wine/i386-windows/ntdll.dll")):
            raise SetupError(f"the {self.route} root's Wine has no 32-bit Windows ntdll.dll")
        if not (self.path / self.recipe.wineserver.lstrip("/")).exists():
            raise SetupError(f"the {self.route} root has no {self.recipe.wineserver}")

    def _strip_windows_debug_sections(self) -> None:
        """Drops the debug sections of Wine's Windows DLLs: half the root and every prefix."""
        strippers = {"i386-windows": "i686-w64-mingw32-strip",
                     "x86_64-windows": "x86_64-w64-mingw32-strip"}
        for folder in self.path.glob("usr/lib/**/wine/*-windows"):
            stripper = strippers.get(folder.name)
            if stripper is None:
                continue
            if shutil.which(stripper) is None:
                raise SetupError(f"{stripper} is missing (binutils-mingw-w64)")
            files = [str(f) for f in folder.iterdir() if f.is_file() and not f.is_symlink()]
            # Files that are not PE images are reported and left as they are.
            for start in range(0, len(files), 200):
                subprocess.run([stripper, "--strip-debug", *files[start:start + 200]],
                               capture_output=True, check=False)


ROUTES = ("wine32", "vm")


def choose_route(forced: str | None) -> str:
    """wine32 where this kernel runs 32-bit ELF programs, else the emulated machine; or the
    route KESTAVO_WINE_ROUTE forces."""
    if forced:
        if forced not in ROUTES:
            raise SetupError(f"KESTAVO_WINE_ROUTE={forced}: choose one of {', '.join(ROUTES)}")
        if forced == "wine32" and not kernel_runs_32bit():
            print(f"warning: the wine32 route needs {KERNEL_NEEDS}, and this kernel refuses it; "
                  "trying it anyway, as KESTAVO_WINE_ROUTE asks", flush=True)
        return forced
    return "wine32" if kernel_runs_32bit() else "vm"


def wine32_root(build_dir: Path) -> Root:
    return Root(build_dir / "wine-i686" / "wine32", "wine32", RECIPES["wine32"])


def main() -> int:
    import argparse
    parser = argparse.ArgumentParser(description="Makes (or reuses) the wine32 route's root.")
    parser.add_argument("build_dir", type=Path, nargs="?")
    parser.add_argument("--probe", action="store_true",
                        help="only say which route the 32-bit program takes here, and why")
    parser.add_argument("--route", action="store_true",
                        help="only print the route the 32-bit program takes: wine32 or vm")
    parser.add_argument("--why-not", action="store_true",
                        help="only print why this kernel runs no 32-bit program (nothing when it does)")
    arguments = parser.parse_args()
    if arguments.probe:
        print(probe_line())
        return 0
    if arguments.route:
        try:
            print(choose_route(os.environ.get("KESTAVO_WINE_ROUTE") or None))
        except SetupError as error:
            print(f"FAIL: {error}")
            return 1
        return 0
    if arguments.why_not:
        refusal = kernel_refusal()
        print(f"the kernel runs no 32-bit x86 code ({refusal})" if refusal else "")
        return 0
    if arguments.build_dir is None:
        parser.error("the build folder is needed")
    try:
        seconds = wine32_root(arguments.build_dir).ensure()
    except SetupError as error:
        print(f"FAIL: {error}")
        return 1
    print(f"wine32 root ready in {seconds:.0f} s")
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
