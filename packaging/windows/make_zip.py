#!/usr/bin/env python3
"""Writes a zip that depends only on the files' contents: every file of a folder, in name order,
stamped with SOURCE_DATE_EPOCH, mode 755 for programs and 644 for the rest, with no owner and no
extra fields, so two builds of one commit give the same bytes whoever builds them and when.
Usage: make_zip.py ZIP FOLDER"""
import os
import sys
import time
import zipfile


def main(zip_path: str, folder: str) -> None:
    stamp = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6]
    names = sorted(
        os.path.relpath(os.path.join(root, name), folder)
        for root, _, files in os.walk(folder)
        for name in files
    )
    with zipfile.ZipFile(zip_path, "w") as archive:
        for name in names:
            path = os.path.join(folder, name)
            entry = zipfile.ZipInfo(name.replace(os.sep, "/"), date_time=stamp)
            entry.create_system = 3  # Unix, so that the mode bits below count
            mode = 0o755 if os.access(path, os.X_OK) else 0o644
            entry.external_attr = (0o100000 | mode) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as content:
                archive.writestr(entry, content.read(), compresslevel=9)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
