#!/usr/bin/python3
"""Prints what xlrd reads from an .xls workbook, as JSON on stdout.

{"warnings": "...", "sheets": [{"name", "cells": [[row, column, type, value, bold]],
 "widths": {column: width}, "footer"}]}

xlrd does not keep page footers, so they are taken from the sheets' FOOTER records in the
Workbook stream as xlrd's own compound-file reader returns it.
"""
import io
import json
import struct
import sys

import xlrd
from xlrd.biffh import unpack_unicode
from xlrd.compdoc import CompDoc

BOF, EOF, FOOTER = 0x0809, 0x000A, 0x0015
WORKSHEET = 0x0010


def footers(path, log):
    with open(path, "rb") as f:
        stream = CompDoc(f.read(), logfile=log).get_named_stream("Workbook")
    found, pos, in_sheet = [], 0, False
    while pos + 4 <= len(stream):
        kind, length = struct.unpack_from("<HH", stream, pos)
        body = stream[pos + 4:pos + 4 + length]
        pos += 4 + length
        if kind == BOF and struct.unpack_from("<H", body, 2)[0] == WORKSHEET:
            in_sheet = True
            found.append("")
        elif kind == FOOTER and in_sheet and length:
            found[-1] = unpack_unicode(body, 0, lenlen=2)
        elif kind == EOF:
            in_sheet = False
    return found


def main(path):
    log = io.StringIO()
    book = xlrd.open_workbook(path, formatting_info=True, logfile=log)
    kinds = {xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number", xlrd.XL_CELL_BLANK: "blank"}
    sheets = []
    sheet_footers = footers(path, log)
    for index, sheet in enumerate(book.sheets()):
        cells = []
        for row in range(sheet.nrows):
            for column, cell in enumerate(sheet.row(row)):
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                font = book.font_list[book.xf_list[cell.xf_index].font_index]
                cells.append([row, column, kinds.get(cell.ctype, str(cell.ctype)), cell.value,
                              bool(font.bold)])
        widths = {str(c): info.width for c, info in sheet.colinfo_map.items()}
        footer = sheet_footers[index] if index < len(sheet_footers) else None
        sheets.append({"name": sheet.name, "cells": cells, "widths": widths, "footer": footer})
    text = json.dumps({"warnings": log.getvalue(), "sheets": sheets}, ensure_ascii=False)
    sys.stdout.buffer.write(text.encode("utf-8"))


if __name__ == "__main__":
    main(sys.argv[1])
