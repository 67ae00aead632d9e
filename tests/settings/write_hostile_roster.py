#!/usr/bin/env python3
"""Writes small roster packages that no office program writes: numbers past a sheet's end, parts that
inflate far beyond their size, a directory that lies, markup nested without end.

Usage: write_hostile_roster.py OUT KIND [ARG]
  xlsx-rows ROWS        Sheet1 holds a header row and one row of a candidate for each comma-separated
                        row number of ROWS ("-" for a row without a number)
  xlsx-cell REF         the candidate's name cell carries the reference REF
  xlsx-claims BYTES     a healthy roster whose directory says its sheet inflates to BYTES
  xlsx-blanks MIB       a healthy roster whose sheet holds MIB mebibytes of spaces before its rows
  xlsx-lies MIB         as xlsx-blanks, but the directory says the sheet inflates to 1,000,000 bytes
  xlsx-strings COUNT    COUNT empty shared strings before the roster's own
  ods-rows COUNT        a candidate's row repeated COUNT times (number-rows-repeated)
  ods-columns COUNT     a header cell repeated COUNT times across (number-columns-repeated)
  ods-nested DEPTH      a name inside DEPTH nested text:span elements
"""
import struct
import sys
import zipfile
import zlib

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
HEADER = '<row r="1"><c r="A1" t="inlineStr"><is><t>考号</t></is></c><c r="B1" t="inlineStr"><is><t>姓名</t></is></c></row>'


def candidate_row(number, name_ref=None):
    attribute = f' r="{number}"' if number else ""
    ref = name_ref or (f"B{number}" if number else None)
    name_attribute = f' r="{ref}"' if ref else ""
    exam_attribute = f' r="A{number}"' if number else ""
    return (f"<row{attribute}><c{exam_attribute}><v>202300001</v></c>"
            f'<c{name_attribute} t="inlineStr"><is><t>张三</t></is></c></row>')


def sheet(rows, blanks_mib=0):
    """The sheet's XML as pieces, so that a large one is never held whole."""
    yield f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{MAIN}"><sheetData>'.encode()
    space = b" " * (1 << 20)
    for _ in range(blanks_mib):
        yield space
    yield (HEADER + "".join(rows)).encode()
    yield b"</sheetData></worksheet>"


def write_xlsx(out, sheet_pieces, shared_strings=None):
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?>'
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
                   '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
                   '</Types>')
        z.writestr("_rels/.rels",
                   f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG_REL}">'
                   f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/>'
                   "</Relationships>")
        z.writestr("xl/workbook.xml",
                   f'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="{MAIN}" xmlns:r="{REL}">'
                   '<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>')
        strings_relation = (f'<Relationship Id="rId2" Type="{REL}/sharedStrings" Target="sharedStrings.xml"/>'
                            if shared_strings is not None else "")
        z.writestr("xl/_rels/workbook.xml.rels",
                   f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG_REL}">'
                   f'<Relationship Id="rId1" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/>'
                   f"{strings_relation}</Relationships>")
        if shared_strings is not None:
            with z.open("xl/sharedStrings.xml", "w", force_zip64=True) as part:
                for piece in shared_strings:
                    part.write(piece)
        with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as part:
            for piece in sheet_pieces:
                part.write(piece)


def claim_size(out, part, size):
    """Rewrites the size the central directory gives `part`, which readers trust to plan the inflation."""
    data = bytearray(open(out, "rb").read())
    at = data.find(b"PK\x01\x02")
    while at >= 0:
        name_length, extra_length = struct.unpack_from("<HH", data, at + 28)
        if data[at + 46:at + 46 + name_length] == part.encode():
            if struct.unpack_from("<I", data, at + 24)[0] != 0xFFFFFFFF:
                struct.pack_into("<I", data, at + 24, size)
            extra = at + 46 + name_length
            while extra < at + 46 + name_length + extra_length:
                tag, length = struct.unpack_from("<HH", data, extra)
                if tag == 1:
                    struct.pack_into("<Q", data, extra + 4, size)
                extra += 4 + length
        at = data.find(b"PK\x01\x02", at + 4)
    open(out, "wb").write(data)


def write_ods(out, rows_xml):
    content = ('<?xml version="1.0" encoding="UTF-8"?>'
               '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
               ' xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"'
               ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2">'
               '<office:body><office:spreadsheet><table:table table:name="Sheet1">'
               f"{rows_xml}</table:table></office:spreadsheet></office:body></office:document-content>")
    with zipfile.ZipFile(out, "w") as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("content.xml", content, zipfile.ZIP_DEFLATED)


def ods_cell(text, attributes=""):
    return f'<table:table-cell office:value-type="string"{attributes}><text:p>{text}</text:p></table:table-cell>'


ODS_HEADER = f"<table:table-row>{ods_cell('考号')}{ods_cell('姓名')}</table:table-row>"


def main():
    out, kind = sys.argv[1], sys.argv[2]
    argument = sys.argv[3] if len(sys.argv) > 3 else ""
    if kind == "xlsx-rows":
        numbers = [None if n == "-" else n for n in argument.split(",")]
        write_xlsx(out, sheet([candidate_row(n) for n in numbers]))
    elif kind == "xlsx-cell":
        write_xlsx(out, sheet([candidate_row("2", argument)]))
    elif kind == "xlsx-claims":
        write_xlsx(out, sheet([candidate_row("2")]))
        claim_size(out, "xl/worksheets/sheet1.xml", int(argument))
    elif kind in ("xlsx-blanks", "xlsx-lies"):
        write_xlsx(out, sheet([candidate_row("2")], int(argument)))
        if kind == "xlsx-lies":
            claim_size(out, "xl/worksheets/sheet1.xml", 1000000)
    elif kind == "xlsx-strings":
        count = int(argument)

        def strings():
            yield f'<?xml version="1.0" encoding="UTF-8"?><sst xmlns="{MAIN}">'.encode()
            block = b"<si/>" * 65536
            for _ in range(count // 65536):
                yield block
            yield b"<si/>" * (count % 65536)
            yield b"</sst>"
        write_xlsx(out, sheet([candidate_row("2")]), strings())
    elif kind == "ods-rows":
        write_ods(out, ODS_HEADER + f'<table:table-row table:number-rows-repeated="{argument}">'
                  f"{ods_cell('202300001')}{ods_cell('张三')}</table:table-row>")
    elif kind == "ods-columns":
        repeated = ' table:number-columns-repeated="%s"' % argument
        write_ods(out, f"<table:table-row>{ods_cell('考号', repeated)}</table:table-row>"
                  f"<table:table-row>{ods_cell('202300001')}{ods_cell('张三')}</table:table-row>")
    elif kind == "ods-nested":
        depth = int(argument)
        name = "<text:span>" * depth + "张三" + "</text:span>" * depth
        write_ods(out, ODS_HEADER + f"<table:table-row>{ods_cell('202300001')}{ods_cell(name)}</table:table-row>")
    else:
        raise SystemExit("unknown kind " + kind)


if __name__ == "__main__":
    main()
