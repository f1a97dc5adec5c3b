"""Runs 32-bit Windows programs under a 32-bit-capable Wine kept in a scratch root.

open_route() makes the root of Debian 12's wine32 once, where the kernel runs 32-bit programs (or
KESTAVO_WINE_ROUTE=wine32 forces it), and returns a WineRoute: the end-to-end driver's way of
running the 32-bit program. Elsewhere the driver itself runs inside the emulated machine
(x86_runs.py). All the programs of one run share one private mount and PID namespace, so the
program under test and the driver that reads its windows talk to the same wineserver. The host's
X server is reached through its abstract socket; the folders of the programs are bound in
read-only at their host paths, the work folder (holding the Wine prefix) read-write.
"""

from __future__ import annotations

import os
import signal
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from wine_fonts import cjk_font_registry  # noqa: E402
from wine_root import (ROOT_PATH, Root, SetupError, choose_route,  # noqa: E402
                       namespace_script, wine32_root)

# A bound on each step of booting a prefix (about 10 s where Wine works): a Wine whose 32-bit
# processes hang must not stall the run.
SETUP_STEP_SECONDS = 180
# PID 1 of the namespace: reaps the daemons Wine leaves behind until it is killed.
REAPER = "$SIG{TERM} = sub { exit 0 }; while (1) { sleep 1 if wait() == -1 }"
# Environment names a caller may pass into the root; the rest (the host's PATH, its WINELOADER)
# would point at host files.
PASSED_THROUGH = ("DISPLAY", "LANG", "LANGUAGE", "LC_", "WINEDEBUG", "WINEDLLOVERRIDES", "TZ")


class WineRoute:
    """One way to run a 32-bit Windows program; start() once, then popen()/run(), then stop()."""

    arch = "x86"

    def __init__(self, root: Root):
        self.root = root
        self.name = root.route
        self.work_dir: Path | None = None
        self.prefix: Path | None = None
        self._namespace: subprocess.Popen | None = None
        self._init_pid = 0
        self._bound: dict[Path, bool] = {}

    # --- the interface the end-to-end driver uses ---------------------------------------------

    def start(self, work_dir: Path, env: dict[str, str]) -> None:
        """Enters a fresh namespace and boots a Wine prefix in work_dir (about 10 s)."""
        self.work_dir = work_dir.resolve()
        self.prefix = self.work_dir / "prefix"
        self.work_dir.mkdir(parents=True, exist_ok=True)
        self._enter_namespace()
        try:
            self._bind(self.work_dir, writable=True)
            log = self.work_dir / "wineboot.log"
            for step in (["wine", "wineboot", "-i"], [self.root.recipe.wineserver, "-w"]):
                self._check(step, env, log, "booting the Wine prefix")
            fonts = self.work_dir / "cjk-fonts.reg"
            fonts.write_text(cjk_font_registry(), encoding="ascii")
            for step in (["wine", "reg", "import", str(fonts)],
                         [self.root.recipe.wineserver, "-w"]):
                self._check(step, env, log, "drawing the UI fonts from the CJK font")
        except BaseException:
            self.stop()
            raise

    def popen(self, argv: list[str], env: dict[str, str], **kwargs) -> subprocess.Popen:
        """Starts a Windows program (argv[0] a host path to a .exe) in the root's Wine."""
        program = Path(argv[0]).resolve()
        self._bind(program.parent, writable=False)
        return self._popen_inside(["wine", str(program), *argv[1:]], env, **kwargs)

    def run(self, argv: list[str], env: dict[str, str], timeout: float
            ) -> subprocess.CompletedProcess:
        """Runs a Windows program to its end; its output is captured as text."""
        process = self.popen(argv, env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            out, err = process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            raise
        return subprocess.CompletedProcess(argv, process.returncode,
                                           out.decode("utf-8", "replace"),
                                           err.decode("utf-8", "replace"))

    def stop(self) -> None:
        """Ends every Wine process of the run and leaves the namespace (its mounts go with it)."""
        if self._namespace is None:
            return
        try:
            self._popen_inside([self.root.recipe.wineserver, "-k"], {}, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL).wait(timeout=20)
        except subprocess.TimeoutExpired:
            pass
        # Killing PID 1 of a PID namespace kills everything left in it.
        try:
            os.kill(self._init_pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self._namespace.wait(timeout=20)
        self._namespace = None
        self._bound.clear()

    # --- the namespace ------------------------------------------------------------------------

    def _enter_namespace(self) -> None:
        command = f'echo ready; exec chroot "$r" /usr/bin/perl -e \'{REAPER}\''
        self._namespace = subprocess.Popen(namespace_script(self.root.path, command),
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                           env={"PATH": ROOT_PATH})
        assert self._namespace.stdout is not None
        if self._namespace.stdout.readline().strip() != b"ready":
            _, err = self._namespace.communicate(timeout=10)
            raise SetupError(f"cannot enter the {self.name} root: {err.decode(errors='replace')}")
        children = Path(f"/proc/{self._namespace.pid}/task/{self._namespace.pid}/children")
        self._init_pid = int(children.read_text().split()[0])

    def _bind(self, folder: Path, writable: bool) -> None:
        """Shows a host folder inside the root at the same path."""
        if self._bound.get(folder) == writable:
            return
        target = str(self.root.path) + str(folder)
        script = 'cd / && mkdir -p "$2" && mount --bind "$1" "$2"'
        if not writable:
            script += ' && mount -o remount,bind,ro "$2"'
        done = subprocess.run(["nsenter", "--target", str(self._init_pid), "--mount", "--",
                               "sh", "-c", script, "sh", str(folder), target],
                              capture_output=True, text=True, check=False)
        if done.returncode != 0:
            raise SetupError(f"cannot bind {folder} into the {self.name} root: {done.stderr}")
        self._bound[folder] = writable

    def _environment(self, env: dict[str, str]) -> dict[str, str]:
        inside = {"PATH": ROOT_PATH, "HOME": "/root", "WINEPREFIX": str(self.prefix),
                  "WINESERVER": self.root.recipe.wineserver,
                  "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="}
        inside.update({key: value for key, value in env.items()
                       if key.startswith(PASSED_THROUGH)})
        return inside

    def _popen_inside(self, argv: list[str], env: dict[str, str], **kwargs) -> subprocess.Popen:
        if self._namespace is None:
            raise SetupError("the route is not started")
        enter = ["nsenter", "--target", str(self._init_pid), "--mount", "--pid", "--root",
                 f"--wdns={self.work_dir}", "--"]
        # A group of its own, so that the driver can end whatever it started.
        return subprocess.Popen(enter + argv, env=self._environment(env), start_new_session=True,
                                **kwargs)

    def _check(self, argv: list[str], env: dict[str, str], log: Path, what: str) -> None:
        with log.open("a") as output:
            process = self._popen_inside(argv, env, stdout=output, stderr=subprocess.STDOUT)
            try:
                code = process.wait(timeout=SETUP_STEP_SECONDS)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                raise SetupError(f"{what}: {' '.join(argv)} did not end within "
                                 f"{SETUP_STEP_SECONDS} s (log: {log})")
        if code != 0:
            tail = "\n".join(log.read_text(errors="replace").splitlines()[-10:])
            raise SetupError(f"{what} failed ({' '.join(argv)}: exit code {code}):\n{tail}")


def open_route(build_dir: Path, forced: str | None) -> WineRoute:
    """Probes the kernel, makes the wine32 root unless it is complete, and says which it took."""
    route = choose_route(forced)
    if route != "wine32":
        raise SetupError("this kernel runs no 32-bit code: the 32-bit program runs in the emulated "
                         "machine, which tests/e2e/x86_runs.py boots with this driver inside")
    root = wine32_root(build_dir)
    seconds = root.ensure()
    how = "forced by KESTAVO_WINE_ROUTE" if forced else "chosen by probing the kernel"
    print(f"Wine route: {route} ({how}); root {root.path} ready in {seconds:.0f} s", flush=True)
    return WineRoute(root)
