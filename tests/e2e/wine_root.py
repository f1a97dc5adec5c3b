"""Scratch Debian roots, under the build folder, holding a Wine that runs 32-bit Windows programs.

Two ways to get one: Debian 12's 32-bit Wine ("wine32"), which needs a kernel that runs 32-bit
ELF code, and sid's Wine in WoW64 mode ("wow64"), which runs 32-bit Windows code inside a 64-bit
process. The host's own Wine is never touched: the i386 architecture is added inside the root.

Safety: the host's /dev, /sys and /proc are never bound into a root. Commands run in a private
mount and PID namespace with a fresh proc and a tmpfs for /dev/shm, on debootstrap's own device
nodes, and a root is deleted only when nothing under it is mounted.
"""

from __future__ import annotations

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
    apt_settings: str
    # The oldest Wine that runs 32-bit code this way, or None when any packaged one does.
    minimum_wine: str | None
    # The wineserver the route's Wine talks to, as a path inside the root.
    wineserver: str


RECIPES = {
    "wine32": Recipe(
        suite="bookworm",
        foreign_architecture="i386",
        packages=("wine", "wine32:i386", "fonts-wqy-microhei", "locales"),
        apt_settings="",
        minimum_wine=None,
        wineserver="/usr/lib/wine/wineserver32",
    ),
    # Only sid's Wine carries the 32-bit Windows DLLs that WoW64 mode needs; sid's Release file
    # may be past its Valid-Until by this machine's clock.
    "wow64": Recipe(
        suite="sid",
        foreign_architecture=None,
        packages=("wine", "wine64", "fonts-wqy-microhei", "locales"),
        apt_settings='Acquire::Check-Valid-Until "false";\n',
        minimum_wine="10.0~repack-12",
        wineserver="/usr/lib/x86_64-linux-gnu/wine/wineserver",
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


# Two tiny programs ask the kernel which 32-bit code it runs; each exits with 42 when it worked.
# Debian 12's wine32 needs 32-bit ELF programs; WoW64 mode needs a 64-bit program to be able to
# switch to the 32-bit user code segment (selector 0x23) and back.
ELF32_PROBE = """
.globl _start
_start:
    movl $1, %eax
    movl $42, %ebx
    int $0x80
"""
CODE32_PROBE = """
.globl _start
.code64
_start:
    leaq stack_top(%rip), %rsp  # 32-bit code sees only the stack pointer's low half
    pushq $0x23
    leaq in32(%rip), %rax
    pushq %rax
    lretq
.code32
in32:
    pushl $0x33
    pushl $back64
    lret
.code64
back64:
    movl $60, %eax
    movl $42, %edi
    syscall
.bss
    .skip 4096
stack_top:
"""
PROBES = {
    "wine32": (ELF32_PROBE, ["--32"], ["-m", "elf_i386"]),
    "wow64": (CODE32_PROBE, [], ["-Ttext=0x400000"]),
}
KERNEL_NEEDS = {
    "wine32": "a kernel that runs 32-bit ELF programs (IA32 emulation)",
    "wow64": "a kernel that lets a 64-bit program run 32-bit code (its 32-bit code segment)",
}


def kernel_refusal(route: str) -> str | None:
    """How this kernel refuses the 32-bit code that a route's Wine needs, or None when it runs it."""
    source_text, as_options, ld_options = PROBES[route]
    with tempfile.TemporaryDirectory() as scratch:
        source, obj, binary = (Path(scratch) / name for name in ("probe.s", "probe.o", "probe"))
        source.write_text(source_text)
        try:
            subprocess.run(["as", *as_options, "-o", obj, source], check=True,
                           capture_output=True)
            subprocess.run(["ld", *ld_options, "-o", binary, obj], check=True,
                           capture_output=True)
        except (OSError, subprocess.CalledProcessError) as error:
            raise SetupError(f"cannot build the kernel probe with as/ld (binutils): {error}")
        try:
            code = subprocess.run([binary], check=False).returncode
        except OSError as error:  # "exec format error"
            return error.strerror.lower()
    if code == 42:
        return None
    return f"killed by {signal.Signals(-code).name}" if code < 0 else f"exit code {code}"


def kernel_runs(route: str) -> bool:
    return kernel_refusal(route) is None


def runnable_routes() -> tuple[list[str], str]:
    """The routes this kernel allows, and the probes' results as one line of text."""
    refusals = {route: kernel_refusal(route) for route in RECIPES}
    results = "; ".join(f"{route} needs {KERNEL_NEEDS[route]}: {refusal or 'runs'}"
                        for route, refusal in refusals.items())
    return [route for route, refusal in refusals.items() if refusal is None], results


def run_32bit_status() -> str:
    """One line on whether the 32-bit program could run under Wine here, for when its run is off."""
    routes, results = runnable_routes()
    if routes:
        return (f"32-bit Windows end-to-end run: not enabled (KESTAVO_WINE_I686=OFF); this kernel "
                f"allows the {' and '.join(routes)} route ({results})")
    return f"32-bit Windows end-to-end run: not possible on this machine: {no_route_reason(results)}"


def no_route_reason(results: str) -> str:
    return f"the kernel runs no 32-bit x86 code ({results})"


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
    """One route's scratch root: made once, reused while complete."""

    def __init__(self, build_dir: Path, route: str):
        if route not in RECIPES:
            raise SetupError(f"unknown route {route!r}: choose wine32 or wow64")
        self.route = route
        self.recipe = RECIPES[route]
        self.folder = (build_dir / "wine-i686" / route).resolve()
        self.path = self.folder / "root"
        self.stamp = self.folder / "complete"
        self.log = self.folder / "setup.log"

    def fingerprint(self) -> str:
        """What a complete root holds; a root holding anything else is made again."""
        recipe = self.recipe
        return (f"{RECIPE_VERSION} {recipe.suite} {recipe.foreign_architecture} "
                f"{' '.join(recipe.packages)} {recipe.apt_settings!r}\n")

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
        if recipe.apt_settings:
            (self.path / "etc/apt/apt.conf.d/99kestavo").write_text(recipe.apt_settings)
        locale_gen = self.path / "etc/locale.gen"
        locale_gen.parent.mkdir(parents=True, exist_ok=True)
        locale_gen.write_text("".join(f"{line}\n" for line in LOCALES))
        steps = []
        if recipe.foreign_architecture:
            steps.append(f"dpkg --add-architecture {recipe.foreign_architecture}")
        steps += [
            "apt-get -q update",
            "apt-get -q install -y --no-install-recommends " + " ".join(recipe.packages),
            "apt-get clean",
            "locale-gen",
        ]
        self.run_inside(" && ".join(steps), "installing Wine")
        if recipe.minimum_wine:
            version = self.run_inside("dpkg-query -W -f='${Version}' wine", "asking Wine's version")
            older = subprocess.run(["dpkg", "--compare-versions", version, "lt",
                                    recipe.minimum_wine], check=False).returncode == 0
            if older:
                raise SetupError(f"Debian {recipe.suite} has Wine {version}; the {self.route} "
                                 f"route needs {recipe.minimum_wine} or later")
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


def choose_route(forced: str | None) -> str:
    """The route to take: the forced one, else the first that this kernel can run."""
    if forced:
        if forced not in RECIPES:
            raise SetupError(f"KESTAVO_WINE_ROUTE={forced}: choose one of {', '.join(RECIPES)}")
        if not kernel_runs(forced):
            print(f"warning: the {forced} route needs {KERNEL_NEEDS[forced]}, and this kernel "
                  "refuses it; trying it anyway, as KESTAVO_WINE_ROUTE asks", flush=True)
        return forced
    for route in RECIPES:
        if kernel_runs(route):
            return route
    raise SetupError("this kernel runs no 32-bit x86 code, so no Wine here can run the 32-bit "
                     "program: " + "; ".join(f"{route} needs {need}"
                                             for route, need in KERNEL_NEEDS.items()))


def main() -> int:
    import argparse
    parser = argparse.ArgumentParser(description="Makes (or reuses) the Wine root of a route.")
    parser.add_argument("build_dir", type=Path, nargs="?")
    parser.add_argument("--route", default=os.environ.get("KESTAVO_WINE_ROUTE") or None)
    parser.add_argument("--probe", action="store_true",
                        help="only say whether this kernel lets a route run the 32-bit program")
    parser.add_argument("--why-not", action="store_true",
                        help="only print why no route can run here (nothing when one can)")
    arguments = parser.parse_args()
    if arguments.probe:
        print(run_32bit_status())
        return 0
    if arguments.why_not:
        routes, results = runnable_routes()
        print("" if routes else no_route_reason(results))
        return 0
    if arguments.build_dir is None:
        parser.error("the build folder is needed")
    try:
        route = choose_route(arguments.route)
        seconds = Root(arguments.build_dir, route).ensure()
    except SetupError as error:
        print(f"FAIL: {error}")
        return 1
    print(f"{route} root ready in {seconds:.0f} s")
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
