#!/usr/bin/env python3
"""Writes a test workbook with xlwt, the writer many schools' tools use.

Usage: write_xls.py OUT.xls < sheets.json, where sheets.json is a list of
{"name": ..., "rows": [[cell, ...], ...]}: a string becomes a text cell, a number a number cell,
true or false a logical cell, {"formula": "1+2"} a formula, {"error": "#DIV/0!"} an error value,
null no cell at all.
"""
import json
import sys

import xlwt


def main():
    out = sys.argv[1]
    book = xlwt.Workbook(encoding="utf-8")
    for sheet in json.load(sys.stdin):
        page = book.add_sheet(sheet["name"])
        for r, row in enumerate(sheet["rows"]):
            for c, value in enumerate(row):
                if isinstance(value, dict) and "formula" in value:
                    page.write(r, c, xlwt.Formula(value["formula"]))
                elif isinstance(value, dict) and "error" in value:
                    page.row(r).set_cell_error(c, value["error"])
                elif value is not None:
                    page.write(r, c, value)
    book.save(out)


if __name__ == "__main__":
    main()
