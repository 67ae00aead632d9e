#!/usr/bin/env python3
"""Prints what openpyxl reads from an .xlsx workbook, as JSON on stdout.

{"sheets": [{"name", "cells": [[row, column, type, value, bold, font, format]],
 "widths": {column: width}, "footer", "print"}]}

type is "number" or "text" (openpyxl's int and float, str); font is "name size"; format is the cell's
number format ("General", "0.00"). Rows and columns count from 0 as in the xls dump. "print" is as in
the xls dump: "paper orientation left top right bottom", the margins in millimetres. A footer with a
left or right part is given whole, "&L…&C…&R…". Widths (in 1/256 of a character) and the footer come from a second,
full load, made only for small files: the read-only load that reads the cells keeps no column layout.
"""
import json
import os
import sys

import openpyxl


def cells(sheet):
    found = []
    for r, row in enumerate(sheet.iter_rows()):
        for c, cell in enumerate(row):
            value = cell.value
            if value is None:
                continue
            if isinstance(value, bool):
                kind = "bool"
            elif isinstance(value, (int, float)):
                kind, value = "number", float(value)
            elif isinstance(value, str):
                kind = "text"
            else:
                kind, value = type(value).__name__, str(value)
            font = "%s %g" % (cell.font.name, cell.font.sz)
            found.append([r, c, kind, value, bool(cell.font.b), font, cell.number_format])
    return found


def footer(item):
    """The footer as xlrd gives an .xls one: a centre part alone as its text, else "&L…&C…&R…"."""
    left, center, right = (part.text for part in (item.left, item.center, item.right))
    if left is None and right is None:
        return center or ""
    return "&L%s&C%s&R%s" % (left or "", center or "", right or "")


def layout(path):
    book = openpyxl.load_workbook(path)
    result = {}
    for sheet in book.worksheets:
        widths = {}
        for letter, dimension in sheet.column_dimensions.items():
            if dimension.customWidth:
                for column in range(dimension.min, dimension.max + 1):
                    widths[column - 1] = int(round(dimension.width * 256))
        margins = sheet.page_margins
        setup = "%s %s %s" % (sheet.page_setup.paperSize or 0, sheet.page_setup.orientation or "unset", " ".join(
            "%.2f" % (inches * 25.4) for inches in (margins.left, margins.top, margins.right, margins.bottom)))
        result[sheet.title] = {"widths": widths, "footer": footer(sheet.oddFooter), "print": setup}
    return result


def main(path):
    book = openpyxl.load_workbook(path, read_only=True)
    small = os.path.getsize(path) < 1024 * 1024
    extra = layout(path) if small else {}
    sheets = []
    for sheet in book.worksheets:
        entry = {"name": sheet.title, "cells": cells(sheet)}
        entry.update(extra.get(sheet.title, {"widths": {}, "footer": "", "print": ""}))
        sheets.append(entry)
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False)


main(sys.argv[1])
