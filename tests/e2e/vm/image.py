"""The emulated machine's disks: a Debian 12 root with its 64-bit kernel, 32-bit Wine, an X
screen and a Wine prefix already booted, made once per recipe into a machine-wide cache.

Gets nothing but its recipe below; makes the root (debian_root.py), its disk image, the kernel and
initial RAM disk beside it, and boots the machine once (machine.py) to boot the Wine prefix in
it; hands on the Image, the files one boot needs. Each image sits in a folder of the cache
(scripts/cache-folder) named by a hash of everything that makes it (the root's recipe, the guest's
init script, the prefix's boot), so a changed recipe makes a new one beside the old. An image is
made in a folder of its own and renamed into place only when complete, under a lock, so that a
half-made image is never used and two runs never make one at once. Every step, and the wait for
another run's making, has a bound from the time factor (../timing.py); ENSURE_SECONDS is the
bound of all of it.

  image.py [--print-folder]     makes the image unless it is cached; says where it is
"""

from __future__ import annotations

import contextlib
import fcntl
import hashlib
import os
import shutil
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
# wine.py and the time factor are the end-to-end runs', one folder up.
sys.path.insert(1, str(HERE.parent))
import timing  # noqa: E402
import wine  # noqa: E402
from debian_root import (DELETE_SECONDS, MAKE_SECONDS, DebianRoot, Recipe, SetupError,  # noqa: E402
                         bounded_run, delete_root)
from machine import CPUS, DISK_SECONDS, GUEST_INIT, STEPS_SECONDS, Machine, folder_mib  # noqa: E402

INIT = HERE / "init"
# Bumped whenever the way an image is made changes in a way the hash does not see (debian_root.py).
IMAGE_VERSION = "2"
RECIPE = Recipe(
    suite="bookworm",
    foreign_architecture="i386",
    packages=("linux-image-amd64", "wine", "wine32:i386", "xvfb", "xkb-data", "x11-xkb-utils",
              "xfonts-base", "openbox", "xdotool", "xclip", "x11-utils",
              "fonts-wqy-microhei", "fonts-dejavu-core", "locales", "python3", "python3-xlib",
              "python3-pil"),
    locales=("zh_CN.UTF-8 UTF-8", "en_US.UTF-8 UTF-8"),
    # Both are modules in Debian's kernel, and the root is on a virtio disk.
    initramfs_modules=("virtio_blk", "ext4"),
)
# The Wine prefixes the runs in the machine start from, one for each lane (guest_runs.py): booted
# once when the image is made, and copied then, not at every boot.
GUEST_PREFIX = "/root/prefix"
LANE_PREFIXES = [GUEST_PREFIX] + [f"{GUEST_PREFIX}-{lane}" for lane in range(1, CPUS)]
# Booted quietly, and with the settings the cached images were booted with.
BOOT_ENVIRONMENT = {**wine.environment("x86", GUEST_PREFIX), "WINEDEBUG": "-all",
                    "WINEDLLOVERRIDES": "mscoree,mshtml="}
BOOT_PREFIX_JOB = ("".join(f"export {name}='{value}'\n" for name, value in BOOT_ENVIRONMENT.items())
                   + '"$WINELOADER" wineboot -i && "$WINESERVER" -w'
                   + "".join(f" && cp -a {GUEST_PREFIX} {copy}" for copy in LANE_PREFIXES[1:])
                   + "\n")
# Room for the prefix and the runs' files beyond what the root holds.
IMAGE_SLACK_MIB = 3072
# The strippers of Wine's Windows DLLs, by the name of their folder (one of each in the root).
STRIPPERS = {"i386-windows": "i686-w64-mingw32-strip", "x86_64-windows": "x86_64-w64-mingw32-strip"}
# Bounds before the time scale: scripts/cache-folder; stripping one folder of DLLs; making the
# root's disk image (a few GiB); the prefix's boot under emulation (about 5 minutes).
CACHE_FOLDER_SECONDS = 30
STRIP_SECONDS = 5 * 60
IMAGE_DISK_SECONDS = 10 * 60
PREFIX_BOOT_SECONDS = 20 * 60
# One making of the image, step by step as make_image goes; a run that finds another making it
# waits for as long, and then makes it itself if that one failed: ENSURE_SECONDS in all.
MAKING_SECONDS = (DELETE_SECONDS + MAKE_SECONDS + len(STRIPPERS) * STRIP_SECONDS + DISK_SECONDS
                  + IMAGE_DISK_SECONDS + DELETE_SECONDS + STEPS_SECONDS + PREFIX_BOOT_SECONDS)
ENSURE_SECONDS = CACHE_FOLDER_SECONDS + 2 * MAKING_SECONDS


def cache_folder() -> Path:
    """Where the machine-wide caches are kept: the image, and beside it the compiler's and
    clang-tidy's (scripts/cache-folder says where for the shell scripts)."""
    done = bounded_run([HERE.parents[2] / "scripts" / "cache-folder"], CACHE_FOLDER_SECONDS,
                       "scripts/cache-folder", capture_output=True, text=True, check=True)
    return Path(done.stdout.strip())


def recipe_hash() -> str:
    digest = hashlib.sha256()
    for part in (IMAGE_VERSION, repr(RECIPE), BOOT_PREFIX_JOB, str(IMAGE_SLACK_MIB),
                 INIT.read_text()):
        digest.update(part.encode() + b"\0")
    return digest.hexdigest()[:16]


class Image:
    """The files one boot needs: the root's disk image, the kernel and its initial RAM disk."""

    def __init__(self, folder: Path):
        self.folder = folder
        self.disk = folder / "root.img"
        self.kernel = folder / "vmlinuz"
        self.initrd = folder / "initrd.img"

    def complete(self) -> bool:
        return all(path.is_file() for path in (self.disk, self.kernel, self.initrd))


def strip_windows_debug_sections(root: Path) -> None:
    """Drops the debug sections of Wine's Windows DLLs: half the root and every prefix."""
    for folder in root.glob("usr/lib/**/wine/*-windows"):
        stripper = STRIPPERS.get(folder.name)
        if stripper is None:
            continue
        if shutil.which(stripper) is None:
            raise SetupError(f"{stripper} is missing (binutils-mingw-w64)")
        files = [f for f in folder.iterdir() if f.is_file() and not f.is_symlink()]
        # Files that are not PE images are reported and left as they are.
        bounded_run([stripper, "--strip-debug", *files], STRIP_SECONDS,
                    f"stripping the DLLs of {folder}", capture_output=True)


def make_image(work: Path) -> None:
    """Makes the root, the disk image and the booted prefix in work (empty)."""
    started = time.monotonic()
    root = DebianRoot(work, "vm image", RECIPE)
    root.make()
    if not list(root.path.glob("usr/lib/**/wine/i386-windows/ntdll.dll")):
        raise SetupError("the image's Wine has no 32-bit Windows ntdll.dll")
    if not (root.path / wine.WINES["x86"][1].lstrip("/")).exists():
        raise SetupError(f"the image has no {wine.WINES['x86'][1]}")
    strip_windows_debug_sections(root.path)
    image = Image(work)
    boot = root.path / "boot"
    shutil.copyfile(next(boot.glob("vmlinuz-*")), image.kernel)
    shutil.copyfile(next(boot.glob("initrd.img-*")), image.initrd)
    shutil.copyfile(INIT, root.path / GUEST_INIT.lstrip("/"))
    (root.path / GUEST_INIT.lstrip("/")).chmod(0o755)
    (root.path / "job").mkdir(exist_ok=True)
    size = folder_mib(root.path) + IMAGE_SLACK_MIB
    done = bounded_run(["mke2fs", "-q", "-F", "-t", "ext4", "-L", "kestavo-root", "-d",
                        root.path, image.disk, f"{size}M"], IMAGE_DISK_SECONDS,
                       "making the root's disk image", capture_output=True, text=True)
    if done.returncode != 0:
        raise SetupError(f"mke2fs could not make the root's disk image: {done.stderr.strip()}")
    delete_root(root.path)
    print(f"vm image: disk of {size} MiB in {time.monotonic() - started:.0f} s", flush=True)
    job = work / "boot-prefix"
    job.mkdir()
    (job / "run").write_text(BOOT_PREFIX_JOB)
    result = Machine(image, writable=True).run(job, work / "boot-prefix-out", PREFIX_BOOT_SECONDS,
                                               sys.stdout)
    if result.status != 0:
        raise SetupError(f"booting the Wine prefix in the machine failed ({result.why()})")
    print(f"vm image: prefix booted in {time.monotonic() - started:.0f} s", flush=True)


@contextlib.contextmanager
def locked(path: Path, seconds: float):
    """Holds the lock at path, waiting at most bound(seconds) for another run that holds it."""
    with path.open("w") as lock:

        def taken() -> bool:
            try:
                fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except BlockingIOError:
                return False
            return True

        if not taken():
            print(f"vm image: waiting for another run making it ({path})", flush=True)
            if not timing.wait_until(taken, seconds, interval=2):
                raise SetupError(
                    f"another run has held {path} for {timing.bound(seconds):.0f} s, longer than "
                    "making the image may take: end that run (`fuser -v` on the lock names it) "
                    "and start again")
        yield


def ensure_image() -> tuple[Image, float]:
    """The cached image, made first unless it is there; and the seconds that took."""
    started = time.monotonic()
    for tool in ("qemu-system-x86_64", "mke2fs", "debugfs", "debootstrap", "unshare"):
        if shutil.which(tool) is None:
            raise SetupError(f"{tool} is missing on this machine (scripts/install-deps)")
    cache = cache_folder()
    name = f"vm-{recipe_hash()}"
    image = Image(cache / name)
    if image.complete():
        return image, time.monotonic() - started
    if os.geteuid() != 0:
        raise SetupError("making the emulated machine's image needs root (debootstrap, chroot)")
    cache.mkdir(parents=True, exist_ok=True)
    with locked(cache / f"{name}.lock", MAKING_SECONDS):
        if not image.complete():
            work = cache / f"{name}.partial"
            delete_root(work)
            work.mkdir()
            print(f"vm image: making {image.folder} (about 10 minutes)", flush=True)
            make_image(work)
            for scratch in ("boot-prefix", "boot-prefix-out", "root"):
                shutil.rmtree(work / scratch, ignore_errors=True)
            work.rename(image.folder)
    return image, time.monotonic() - started


def main() -> int:
    import argparse
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--print-folder", action="store_true",
                        help="only print the folder the image is (or would be) kept in")
    arguments = parser.parse_args()
    if arguments.print_folder:
        print(cache_folder() / f"vm-{recipe_hash()}")
        return 0
    try:
        image, seconds = ensure_image()
    except SetupError as error:
        print(f"FAIL: {error}", flush=True)
        return 1
    print(f"vm image: {image.folder} ready in {seconds:.0f} s "
          f"({folder_mib(image.folder)} MiB on disk)", flush=True)
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
