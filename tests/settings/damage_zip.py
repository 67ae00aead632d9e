#!/usr/bin/env python3
"""Damages a zip package (.xlsx, .ods) the ways a broken download or disk does.

Usage: damage_zip.py SOURCE OUT cut-file        the file cut off after half of its bytes
       damage_zip.py SOURCE OUT cut-part PART   PART's XML cut off in the middle, the zip itself intact
"""
import sys
import zipfile


def main():
    source, out, mode = sys.argv[1:4]
    if mode == "cut-file":
        data = open(source, "rb").read()
        open(out, "wb").write(data[: len(data) // 2])
        return
    part = sys.argv[4]
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as zout:
        for info in zin.infolist():
            data = zin.read(info.filename)
            if info.filename == part:
                data = data[: len(data) // 2]
            zout.writestr(info, data)


if __name__ == "__main__":
    main()
