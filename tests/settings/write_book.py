#!/usr/bin/env python3
"""Writes a test roster with the writers other programs use: openpyxl for .xlsx, odfpy for .ods and
Python's csv module for .csv.

Usage: write_book.py OUT.(xlsx|ods|csv) [ENCODING [DELIMITER]] < sheets.json, where sheets.json is a
list of {"name": ..., "rows": [[cell, ...], ...]}: a string becomes a text cell, a number a number
cell, true or false a logical cell, {"formula": "1+2"} a formula, {"error": "#DIV/0!"} an error value
(.xlsx only), null no cell at all. A CSV file holds the first sheet, in ENCODING (default utf-8;
utf-8-sig adds the byte order mark) with DELIMITER ("tab" or a character; default a comma).
"""
import csv
import json
import sys


def write_xlsx(out, sheets):
    import openpyxl

    book = openpyxl.Workbook()
    book.remove(book.active)
    for sheet in sheets:
        page = book.create_sheet(sheet["name"])
        for r, row in enumerate(sheet["rows"], start=1):
            for c, value in enumerate(row, start=1):
                if isinstance(value, dict) and "formula" in value:
                    page.cell(r, c).value = "=" + value["formula"]
                elif isinstance(value, dict) and "error" in value:
                    # openpyxl stores the texts of Excel's error values as error cells.
                    page.cell(r, c).value = value["error"]
                elif value is not None:
                    page.cell(r, c).value = value
    book.save(out)


def write_ods(out, sheets):
    from odf.opendocument import OpenDocumentSpreadsheet
    from odf.table import Table, TableCell, TableRow
    from odf.text import P

    doc = OpenDocumentSpreadsheet()
    for sheet in sheets:
        table = Table(name=sheet["name"])
        for row in sheet["rows"]:
            tr = TableRow()
            for value in row:
                if value is None:
                    cell = TableCell()
                elif isinstance(value, dict) and "formula" in value:
                    cell = TableCell(formula="of:=" + value["formula"], valuetype="float", value=0)
                    cell.addElement(P(text="0"))
                elif isinstance(value, dict):
                    raise ValueError("no error values in .ods")
                elif isinstance(value, bool):
                    cell = TableCell(valuetype="boolean", booleanvalue="true" if value else "false")
                    cell.addElement(P(text="TRUE" if value else "FALSE"))
                elif isinstance(value, (int, float)):
                    cell = TableCell(valuetype="float", value=value)
                    cell.addElement(P(text=str(value)))
                else:
                    cell = TableCell(valuetype="string")
                    for line in value.split("\n"):
                        cell.addElement(P(text=line))
                tr.addElement(cell)
            table.addElement(tr)
        doc.spreadsheet.addElement(table)
    doc.save(out)


def write_csv(out, sheets, encoding, delimiter):
    with open(out, "w", newline="", encoding=encoding) as f:
        writer = csv.writer(f, delimiter=delimiter)
        for row in sheets[0]["rows"]:
            writer.writerow(["" if v is None else v for v in row])


def main():
    out = sys.argv[1]
    sheets = json.load(sys.stdin)
    if out.lower().endswith(".xlsx"):
        write_xlsx(out, sheets)
    elif out.lower().endswith(".ods"):
        write_ods(out, sheets)
    else:
        encoding = sys.argv[2] if len(sys.argv) > 2 else "utf-8"
        delimiter = sys.argv[3] if len(sys.argv) > 3 else ","
        write_csv(out, sheets, encoding, "\t" if delimiter == "tab" else delimiter)


if __name__ == "__main__":
    main()
