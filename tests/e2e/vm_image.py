"""The emulated machine's disks: a Debian 12 root with its 64-bit kernel, 32-bit Wine, an X
screen and a Wine prefix already booted, made once per recipe into a machine-wide cache.

Where the host's kernel runs no 32-bit code, the shipped 32-bit program runs inside
qemu-system-x86_64 (vm_machine.py) on a kernel of its own. The cache folder is
$KESTAVO_CACHE or /var/cache/kestavo; each image sits in a folder named by a hash of everything
that makes it (the root's recipe, the guest's init script, the prefix's boot), so a changed recipe makes a
new one beside the old. An image is made in a folder of its own and renamed into place only when
complete, under a lock, so that a half-made image is never used and two runs never make one at once.

  vm_image.py [--print-folder]     makes the image unless it is cached; says where it is
"""

from __future__ import annotations

import contextlib
import fcntl
import hashlib
import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
from vm_machine import GUEST_INIT, Machine  # noqa: E402
from wine_root import (RECIPE_VERSION, Recipe, Root, SetupError,  # noqa: E402
                       delete_root)

CACHE_ENV = "KESTAVO_CACHE"
DEFAULT_CACHE = Path("/var/cache/kestavo")
INIT = HERE / "vm" / "init"
# Bumped whenever the way an image is made changes in a way the hash does not see.
IMAGE_VERSION = "1"
RECIPE = Recipe(
    suite="bookworm",
    foreign_architecture="i386",
    packages=("linux-image-amd64", "wine", "wine32:i386", "xvfb", "xkb-data", "x11-xkb-utils",
              "xfonts-base", "openbox", "xdotool", "xclip", "x11-utils", "imagemagick",
              "fonts-wqy-microhei", "fonts-dejavu-core", "locales", "python3"),
    wineserver="/usr/lib/wine/wineserver32",
    # Both are modules in Debian's kernel, and the root is on a virtio disk.
    initramfs_modules=("virtio_blk", "ext4"),
)
# The Wine prefix every run in the machine starts from, booted once when the image is made.
GUEST_PREFIX = "/root/prefix"
GUEST_WINE = {"WINELOADER": "/usr/lib/wine/wine", "WINESERVER": RECIPE.wineserver,
              "WINEPREFIX": GUEST_PREFIX, "WINEARCH": "win32", "WINEDEBUG": "-all",
              "WINEDLLOVERRIDES": "mscoree,mshtml="}
BOOT_PREFIX_JOB = ("".join(f"export {name}='{value}'\n" for name, value in GUEST_WINE.items())
                   + '"$WINELOADER" wineboot -i && "$WINESERVER" -w\n')
# Room for the prefix and the runs' files beyond what the root holds.
IMAGE_SLACK_MIB = 3072
PREFIX_BOOT_SECONDS = 1200


def cache_folder() -> Path:
    return Path(os.environ.get(CACHE_ENV) or DEFAULT_CACHE)


def recipe_hash() -> str:
    digest = hashlib.sha256()
    for part in (IMAGE_VERSION, RECIPE_VERSION, repr(RECIPE), BOOT_PREFIX_JOB,
                 str(IMAGE_SLACK_MIB), INIT.read_text()):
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


def folder_size_mib(path: Path) -> int:
    done = subprocess.run(["du", "-sm", "--one-file-system", str(path)], capture_output=True,
                          text=True, check=True)
    return int(done.stdout.split()[0])


def make_image(work: Path) -> None:
    """Makes the root, the disk image and the booted prefix in work (empty)."""
    root = Root(work, "vm", RECIPE)
    root.log.write_text("")
    started = time.monotonic()
    print(f"vm image: making the root (log: {root.log})", flush=True)
    root._bootstrap()
    print(f"vm image: Debian {RECIPE.suite} base in {time.monotonic() - started:.0f} s", flush=True)
    root._install()
    root._strip_windows_debug_sections()
    print(f"vm image: packages in {time.monotonic() - started:.0f} s", flush=True)
    image = Image(work)
    boot = root.path / "boot"
    shutil.copyfile(next(boot.glob("vmlinuz-*")), image.kernel)
    shutil.copyfile(next(boot.glob("initrd.img-*")), image.initrd)
    shutil.copyfile(INIT, root.path / GUEST_INIT.lstrip("/"))
    (root.path / GUEST_INIT.lstrip("/")).chmod(0o755)
    (root.path / "job").mkdir(exist_ok=True)
    size = folder_size_mib(root.path) + IMAGE_SLACK_MIB
    done = subprocess.run(["mke2fs", "-q", "-F", "-t", "ext4", "-L", "kestavo-root", "-d",
                           str(root.path), str(image.disk), f"{size}M"],
                          capture_output=True, text=True, check=False)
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
def locked(path: Path):
    with path.open("w") as lock:
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            print(f"vm image: waiting for another run making it ({path})", flush=True)
            fcntl.flock(lock, fcntl.LOCK_EX)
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
    with locked(cache / f"{name}.lock"):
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
          f"({folder_size_mib(image.folder)} MiB on disk)", flush=True)
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
