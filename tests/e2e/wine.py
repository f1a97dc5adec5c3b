"""The Wine of the machine the driver runs on, with a prefix of its own: the host's 64-bit Wine
for an x64 build, the emulated machine's 32-bit Wine for the 32-bit one (vm/image.py installs it
there; the host never has it, and its wine64 "runs" a 32-bit program with exit code 0 and no
window).

Gets the program's CPU and a prefix; boots the prefix unless it was booted before (the emulated
machine's image holds a booted one), draws its UI fonts from the CJK font under the run's locale,
and hands on a way to start Windows programs in it.
"""

from __future__ import annotations

import os
import shutil
import subprocess
from pathlib import Path

from wine_fonts import cjk_font_registry

# The loader and the server of each CPU's Wine, as Debian 12 installs them.
WINES = {"x64": ("/usr/lib/wine/wine64", "/usr/lib/wine/wineserver"),
         "x86": ("/usr/lib/wine/wine", "/usr/lib/wine/wineserver32")}


# In a prefix: the locale and the text of the last import of the CJK font substitutes. Wine redraws
# a prefix's fonts for the code page each run starts under, so a run in another locale imports
# them again.
FONTS_IMPORTED = "kestavo-cjk-fonts"


class WineError(RuntimeError):
    """This Wine cannot run the program: missing, or its prefix would not boot."""


def environment(arch: str, prefix: str) -> dict[str, str]:
    """What every Wine process of a run is given, beside the run's own locale and display."""
    loader, server = WINES[arch]
    # Wine's errors stay on: when the program cannot start, they are what says why. No menu
    # entries are made for a run (nor does their maker ask for the desktop before its process has
    # made it: see driver.py's start_desktop).
    env = {"WINELOADER": loader, "WINESERVER": server, "WINEPREFIX": prefix, "WINEDEBUG": "fixme-all",
           "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d"}
    if arch == "x86":
        env["WINEARCH"] = "win32"
    return env


def forget_fonts(prefix: str) -> None:
    """Has the next run import the font substitutes again: a killed Wine may not have saved its
    registry."""
    (Path(prefix) / FONTS_IMPORTED).unlink(missing_ok=True)


def pe_machine(path) -> str:
    """"x64" or "x86": the machine a Windows program is built for."""
    data = Path(path).read_bytes()
    header = int.from_bytes(data[0x3C:0x40], "little")
    machine = int.from_bytes(data[header + 4:header + 6], "little")
    return {0x8664: "x64", 0x14C: "x86"}.get(machine, f"machine {machine:#x}")


class Wine:
    """start() once, then popen()/run(), then stop(). Every bound is multiplied by `scale`."""

    def __init__(self, arch: str, prefix: str | None, scale: float):
        if arch not in WINES:
            raise WineError(f"no Wine runs a program for {arch}")
        self.arch, self.prefix, self.scale = arch, prefix, scale
        self.loader, self.server = WINES[arch]
        if not Path(self.server).exists():
            where = ("the 32-bit program runs in the emulated machine (tests/e2e/vm/x86_runs.py)"
                     if arch == "x86" else "scripts/install-deps installs it")
            raise WineError(f"this machine has no {arch} Wine ({self.server}): {where}")
        self.env: dict[str, str] = {}

    def start(self, work_dir: Path, env: dict[str, str]) -> None:
        """Boots the prefix (about 7 s) unless a run before has; by default a fresh one in
        work_dir. Then draws its UI fonts from the CJK font under this run's locale, unless the
        run before in this prefix did under the same."""
        prefix = Path(self.prefix or work_dir / "prefix")
        self.env = environment(self.arch, str(prefix))
        if not (prefix / "system.reg").exists():
            result = self.run(["wineboot", "-i"], env, timeout=180 * self.scale)
            if result.returncode != 0:
                shutil.rmtree(prefix, ignore_errors=True)
                raise WineError("wineboot failed: " + result.stdout + result.stderr)
        # Under emulation every Wine process costs seconds: the runs of a lane that share the
        # locale of the run before import the substitutes once.
        imported = prefix / FONTS_IMPORTED
        registry = cjk_font_registry()
        wanted = f"{env.get('LC_ALL') or env.get('LANG')}\n{registry}"
        if imported.exists() and imported.read_text(encoding="utf-8") == wanted:
            return
        fonts = Path(work_dir) / "cjk-fonts.reg"
        fonts.write_text(registry, encoding="ascii")
        result = self.run(["reg", "import", fonts], env, timeout=120 * self.scale)
        if result.returncode != 0:
            raise WineError("cannot set the CJK font substitutes: " + result.stdout + result.stderr)
        imported.write_text(wanted, encoding="utf-8")

    def popen(self, argv, env, **kwargs) -> subprocess.Popen:
        """Starts a Windows program in a process group of its own, with no terminal (see run)."""
        kwargs.setdefault("stdin", subprocess.DEVNULL)
        return subprocess.Popen([self.loader, *map(str, argv)], env={**env, **self.env},
                                start_new_session=True, **kwargs)

    def run(self, argv, env, timeout: float) -> subprocess.CompletedProcess:
        """Runs a Windows program to its end, within `timeout` seconds; past that, raises
        WineError with what the program and Wine had written. Its standard input is never a
        terminal: Wine would give a console program a console process of its own on that terminal
        (`conhost.exe --unix`), which takes the terminal over, and in the emulated machine every
        lane's programs would share the machine's console."""
        try:
            return subprocess.run([self.loader, *map(str, argv)], env={**env, **self.env},
                                  stdin=subprocess.DEVNULL, capture_output=True, encoding="utf-8",
                                  errors="replace", timeout=timeout, check=False)
        except subprocess.TimeoutExpired as error:
            written = [(name, text.decode("utf-8", "replace") if isinstance(text, bytes)
                        else text or "")
                       for name, text in (("stdout", error.stdout), ("stderr", error.stderr))]
            raise WineError(f"{' '.join(map(str, argv))} did not end within {timeout:.0f} s under "
                            f"Wine; what it wrote: " + "; ".join(
                                f"{name} {text[-2000:]!r}" for name, text in written)) from None

    def stop(self) -> None:
        """Ends every Wine process of the prefix."""
        if self.env:
            forget_fonts(self.env["WINEPREFIX"])
            subprocess.run([self.server, "-k"], env={**os.environ, **self.env}, check=False,
                           stderr=subprocess.DEVNULL, timeout=30 * self.scale)
