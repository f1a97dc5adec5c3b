#!/usr/bin/env python3
"""Checks the behaviour catalogue (behaviours.py) against the project: every check it names is a
function of the end-to-end harness or a CTest test, and every fault it names is one of the
mutation run's (faults.py), which each name some row and change text found once in their file.
Then prints the project's own gaps: the
behaviours not judged on a program, with why, and those whose check no fault proves yet.
Exits with 1 when a name points nowhere."""

import re
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
from behaviours import CATALOGUE, PROGRAMS, Gap  # noqa: E402
from faults import FAULTS  # noqa: E402



def known_checks():
    """The harness's functions, and the tests CTest knows."""
    functions = {name for path in (HERE / "e2e").glob("*.py")
                 for name in re.findall(r"^def (\w+)\(", path.read_text(), re.M)}
    tests = {name for path in HERE.parent.rglob("CMakeLists.txt") if "build" not in path.parts
             for name in re.findall(r"add_test\(NAME (\w+)", path.read_text())}
    return functions | tests


def main():
    checks, fault_ids = known_checks(), {fault.id for fault in FAULTS}
    wrong, gaps, unproved = [], [], []
    named = set()
    for behaviour in CATALOGUE:
        named.update(behaviour.faults)
        wrong += [f"{behaviour.id}: no fault {fault}" for fault in behaviour.faults
                  if fault not in fault_ids]
        for program, prefix in PROGRAMS.items():
            check = getattr(behaviour, program)
            if isinstance(check, Gap):
                gaps.append(f"{behaviour.id} ({program}): {check.why}")
            elif check not in checks:
                wrong.append(f"{behaviour.id} ({program}): no check {check}")
            elif not any(fault.startswith(prefix) for fault in behaviour.faults):
                unproved.append(f"{behaviour.id} ({program}): {check}")
    wrong += [f"fault {fault} is named by no behaviour" for fault in sorted(fault_ids - named)]
    ids = [fault.id for fault in FAULTS]
    wrong += [f"fault {fault} is there twice"
              for fault in sorted({each for each in ids if ids.count(each) > 1})]
    for fault in FAULTS:
        found = (HERE.parent / fault.file).read_text().count(fault.old)
        if found != 1:
            wrong.append(f"fault {fault.id}: its text to change is found {found} times in {fault.file}")
    print(f"catalogue: {len(CATALOGUE)} behaviours, {len(fault_ids)} faults")
    print(f"not judged here ({len(gaps)}):", *gaps, sep="\n  ")
    print(f"judged, with no fault yet to prove the check ({len(unproved)}):", *unproved, sep="\n  ")
    if wrong:
        print("FAIL: the catalogue names what is not there:", *wrong, sep="\n  ")
        return 1
    print("catalogue: every check and fault it names is there")
    return 0


if __name__ == "__main__":
    sys.exit(main())
