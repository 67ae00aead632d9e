#!/usr/bin/env python3
"""Prints what xlrd reads from an .xls workbook, as JSON on stdout.

{"warnings": "...", "sheets": [{"name", "cells": [[row, column, type, value, bold, font, format]],
 "widths": {column: width}, "footer", "print"}]}

font is "name size"; format is the cell's number format ("General", "0.00").

xlrd does not keep page footers nor the print setup ("print": "paper orientation left top right bottom",
Excel's paper number and the margins in millimetres, or ""), so they are taken from the sheets' records in the
Workbook stream as xlrd's own compound-file reader returns it. Warnings are what xlrd logs about
the file's structure and what is wrong with the EXTSST index, which xlrd does not read.
"""
import io
import json
import struct
import sys

import xlrd
from xlrd.biffh import unpack_unicode
from xlrd.book import unpack_SST_table
from xlrd.compdoc import CompDoc

BOF, EOF, FOOTER, SST, CONTINUE, EXTSST = 0x0809, 0x000A, 0x0015, 0x00FC, 0x003C, 0x00FF
LEFTMARGIN, RIGHTMARGIN, TOPMARGIN, BOTTOMMARGIN, SETUP = 0x0026, 0x0027, 0x0028, 0x0029, 0x00A1
WORKSHEET = 0x0010


def records(stream):
    pos = 0
    while pos + 4 <= len(stream):
        kind, length = struct.unpack_from("<HH", stream, pos)
        yield pos, kind, stream[pos + 4:pos + 4 + length]
        pos += 4 + length


def footers(stream):
    found, in_sheet = [], False
    for _, kind, body in records(stream):
        if kind == BOF and struct.unpack_from("<H", body, 2)[0] == WORKSHEET:
            in_sheet = True
            found.append("")
        elif kind == FOOTER and in_sheet and body:
            found[-1] = unpack_unicode(body, 0, lenlen=2)
        elif kind == EOF:
            in_sheet = False
    return found


def print_setups(stream):
    found, in_sheet, margins = [], False, {}
    for _, kind, body in records(stream):
        if kind == BOF and struct.unpack_from("<H", body, 2)[0] == WORKSHEET:
            in_sheet, margins = True, {}
            found.append("")
        elif in_sheet and kind in (LEFTMARGIN, RIGHTMARGIN, TOPMARGIN, BOTTOMMARGIN):
            margins[kind] = struct.unpack_from("<d", body)[0] * 25.4
        elif in_sheet and kind == SETUP:
            paper, options = struct.unpack_from("<H", body, 0)[0], struct.unpack_from("<H", body, 10)[0]
            orientation = "unset" if options & 0x4 else ("portrait" if options & 0x2 else "landscape")
            found[-1] = "%d %s %s" % (paper, orientation, " ".join(
                "%.2f" % margins.get(k, -1) for k in (LEFTMARGIN, TOPMARGIN, RIGHTMARGIN, BOTTOMMARGIN)))
        elif kind == EOF:
            in_sheet = False
    return found


def shared_strings(stream):
    """The SST as xlrd decodes it; xlrd drops its own copy once the workbook is loaded."""
    datatab = []
    for _, kind, body in records(stream):
        if kind == SST or (kind == CONTINUE and datatab):
            datatab.append(body)
        elif datatab:
            break
    return unpack_SST_table(datatab, struct.unpack_from("<i", datatab[0], 4)[0])[0] if datatab else []


def extsst_problems(stream, strings):
    """Excel finds shared strings through EXTSST: every bucket must point at its first string."""
    kinds = {pos: kind for pos, kind, _ in records(stream)}
    body = next((body for _, kind, body in records(stream) if kind == EXTSST), None)
    if body is None:
        return ["no EXTSST record"]
    per_bucket = struct.unpack_from("<H", body)[0]
    buckets = (len(body) - 2) // 8
    problems = []
    if buckets != (len(strings) + per_bucket - 1) // per_bucket:
        problems.append("%d EXTSST buckets for %d strings" % (buckets, len(strings)))
    for bucket in range(min(buckets, (len(strings) + per_bucket - 1) // per_bucket)):
        position, in_record = struct.unpack_from("<IH", body, 2 + 8 * bucket)
        expected = strings[bucket * per_bucket]
        length, flags = struct.unpack_from("<HB", stream, position)
        first = stream[position + 3:position + 5].decode("utf-16-le") if flags & 1 else chr(stream[position + 3])
        if kinds.get(position - in_record) not in (SST, CONTINUE) or length != len(expected) or \
                (expected and first != expected[0]):
            problems.append("EXTSST bucket %d does not point at string %d" % (bucket, bucket * per_bucket))
    return problems


def main(path):
    log = io.StringIO()
    book = xlrd.open_workbook(path, formatting_info=True, logfile=log)
    with open(path, "rb") as f:
        stream = CompDoc(f.read(), logfile=log).get_named_stream("Workbook")
    for problem in extsst_problems(stream, shared_strings(stream)):
        print(problem, file=log)
    kinds = {xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number", xlrd.XL_CELL_BLANK: "blank"}
    sheets = []
    sheet_footers = footers(stream)
    sheet_prints = print_setups(stream)
    for index, sheet in enumerate(book.sheets()):
        cells = []
        for row in range(sheet.nrows):
            for column, cell in enumerate(sheet.row(row)):
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                xf = book.xf_list[cell.xf_index]
                font = book.font_list[xf.font_index]
                cells.append([row, column, kinds.get(cell.ctype, str(cell.ctype)), cell.value,
                              bool(font.bold), "%s %g" % (font.name, font.height / 20),
                              book.format_map[xf.format_key].format_str])
        widths = {str(c): info.width for c, info in sheet.colinfo_map.items()}
        footer = sheet_footers[index] if index < len(sheet_footers) else None
        sheets.append({"name": sheet.name, "cells": cells, "widths": widths, "footer": footer,
                       "print": sheet_prints[index] if index < len(sheet_prints) else ""})
    text = json.dumps({"warnings": log.getvalue(), "sheets": sheets}, ensure_ascii=False)
    sys.stdout.buffer.write(text.encode("utf-8"))


if __name__ == "__main__":
    main(sys.argv[1])
