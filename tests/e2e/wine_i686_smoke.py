"""A short proof that the 32-bit route really runs the shipped program, in each locale.

Takes kestavo.exe out of the release zip (checking that it is the file just built), shows it on a
virtual X screen with openbox, waits for its window before believing anything, draws once from
1..5, reads the result back, closes it with Esc and expects exit code 0; saves a screenshot.

Usage: wine_i686_smoke.py BUILD_DIR DRIVER_EXE SCREENSHOT_DIR WORK_DIR
           (--zip ZIP --built EXE | --exe EXE)
"""

from __future__ import annotations

import argparse
import os
import subprocess
import sys
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from wine_i686 import WineRoute, open_route  # noqa: E402
from wine_root import SetupError  # noqa: E402

TITLE = "Kestavo"
WAIT_MS = "15000"
LOCALES = ("zh_CN.UTF-8", "en_US.UTF-8")
# Client positions of the controls the smoke uses.
FIRST, LAST, DRAW, RESULT = (360, 48), (360, 96), (256, 144), (112, 48)
# Texts read back from the window: they must be the exact Chinese in every locale.
LABELS = ("点学号：", "屏蔽学号：", "学号范围（首）", "学号范围（尾）", "点击抽选", "清空学号")


class SmokeFailure(Exception):
    pass


class Screen:
    """Xvfb with openbox, on a display number of its own."""

    def __init__(self, work: Path):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten",
             "tcp"], pass_fds=(write_end,), stderr=(work / "xvfb.log").open("w"))
        os.close(write_end)
        with os.fdopen(read_end) as display:
            number = display.readline().strip()
        if not number:
            raise SmokeFailure("Xvfb did not start")
        self.display = f":{number}"
        self.openbox = subprocess.Popen(["openbox"], env={**os.environ, "DISPLAY": self.display},
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def close(self) -> None:
        for process in (self.openbox, self.xvfb):
            process.terminate()
            process.wait(timeout=10)


def shipped_program(zip_path: Path, built: Path, work: Path) -> Path:
    """kestavo.exe as the zip carries it, after checking it is the one just built."""
    with zipfile.ZipFile(zip_path) as archive:
        shipped = archive.read("kestavo.exe")
    if shipped != built.read_bytes():
        raise SmokeFailure(f"kestavo.exe in {zip_path} is not {built}")
    folder = work / "shipped"
    folder.mkdir(parents=True, exist_ok=True)
    program = folder / "kestavo.exe"
    program.write_bytes(shipped)
    return program


def smoke(route: WineRoute, program: Path, driver: Path, locale: str, display: str,
          work: Path, screenshot: Path) -> None:
    env = {"DISPLAY": display, "LANG": locale, "LC_ALL": locale}
    x_env = {**os.environ, "DISPLAY": display}
    route.start(work, env)

    def drive(*arguments: str) -> str:
        done = route.run([str(driver), *arguments], env, timeout=60)
        if done.returncode != 0:
            raise SmokeFailure(f"driver {' '.join(arguments)}: exit code {done.returncode}")
        return done.stdout.strip()

    def click(point: tuple[int, int]) -> None:
        x, y = drive("centre", TITLE, str(point[0]), str(point[1])).split()
        subprocess.run(["xdotool", "mousemove", "--sync", x, y, "click", "1"], env=x_env,
                       check=True)

    running = route.popen([str(program)], env)
    try:
        # The window must be seen first: a Wine that cannot load 32-bit code exits 0 with none.
        if route.run([str(driver), "wait-window", TITLE, "30000"], env, timeout=60).returncode:
            code = running.poll()
            raise SmokeFailure(f"the window \"{TITLE}\" did not appear ({locale}); the program "
                               + ("is still running" if code is None else f"ended with {code}"))
        texts = {line.split("|")[-1] for line in drive("controls", TITLE).splitlines()}
        missing = [label for label in LABELS if label not in texts]
        if missing:
            raise SmokeFailure(f"{locale}: labels not read back: {missing}; read {sorted(texts)}")
        for point, digit in ((FIRST, "1"), (LAST, "5")):
            click(point)
            subprocess.run(["xdotool", "type", digit], env=x_env, check=True)
        click(DRAW)
        value = drive("wait-text", TITLE, str(RESULT[0]), str(RESULT[1]), "filled", WAIT_MS)
        if not value.isdigit() or not 1 <= int(value) <= 5:
            raise SmokeFailure(f"{locale}: the draw from 1..5 showed \"{value}\"")
        subprocess.run(["import", "-window", "root", str(screenshot)], env=x_env, check=True)
        print(f"ok: {locale}: drew {value} from 1..5; screenshot {screenshot}", flush=True)
        subprocess.run(["xdotool", "key", "Escape"], env=x_env, check=True)
        try:
            code = running.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise SmokeFailure(f"{locale}: Esc did not close the program")
        if code != 0:
            raise SmokeFailure(f"{locale}: exit code {code} after Esc")
        print(f"ok: {locale}: Esc closed the program with exit code 0", flush=True)
    finally:
        route.stop()


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir", type=Path)
    parser.add_argument("driver", type=Path)
    parser.add_argument("screenshots", type=Path)
    parser.add_argument("work", type=Path)
    parser.add_argument("--zip", type=Path)
    parser.add_argument("--built", type=Path)
    parser.add_argument("--exe", type=Path)
    arguments = parser.parse_args()
    work = arguments.work.resolve()
    subprocess.run(["rm", "-rf", "--one-file-system", str(work)], check=True)
    work.mkdir(parents=True)
    arguments.screenshots.mkdir(parents=True, exist_ok=True)
    screen = None
    try:
        route = open_route(arguments.build_dir, os.environ.get("KESTAVO_WINE_ROUTE") or None)
        if arguments.exe:
            program = arguments.exe.resolve()
        else:
            program = shipped_program(arguments.zip, arguments.built, work)
        screen = Screen(work)
        for locale in LOCALES:
            shot = arguments.screenshots.resolve() / f"windows-x86-{locale.split('.')[0]}-main-window.png"
            smoke(route, program, arguments.driver.resolve(), locale, screen.display,
                  work / locale, shot)
    except (SmokeFailure, SetupError) as failure:
        print(f"FAIL: {failure}", flush=True)
        return 1
    finally:
        if screen:
            screen.close()
    print(f"the {route.name} route runs the 32-bit program in every locale")
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
