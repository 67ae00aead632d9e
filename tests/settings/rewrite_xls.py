#!/usr/bin/env python3
"""Rewrites a workbook that write_xls.py wrote, into another valid layout or damaged as files get damaged.

Usage: rewrite_xls.py IN.xls OUT.xls ACTION

The same workbook in another layout of its compound file (checked with xlrd, which reads only
512-byte sectors, afterwards):
  mini       the Workbook stream, cut to its records, kept in the mini stream
  sectors4096
             4096-byte sectors (compound file version 4)
  large      the stream padded to 8 MB, so that the allocation table needs a list sector of its own
Damaged, at places found by walking the records of sheet "Sheet1" (which must have 60 rows or more):
  truncate   the file cut where the records of sheet row 51 begin
  chain      the stream's sector chain ends before the sector that holds sheet row 51
  zeros      64 zero bytes over the records from sheet row 51 on
  row        the sheet's last cell moved to sheet row 60001, outside the range the sheet declares
  globals    the header of the record that lists Sheet1 overwritten with zeros
  rstring    cell B3 stored as an RSTRING record (rich text, as Excel 95 wrote it)
  blank      a BLANK record for cell B3 after the one that holds its text
  strings    64 bytes of 0xFF inside the shared-string table, whose records stay whole
"""
import struct
import sys

import xlrd
from xlrd import compdoc

SECTOR = 512
END_OF_CHAIN = 0xFFFFFFFE
FREE = 0xFFFFFFFF
FAT_SECTOR = 0xFFFFFFFD
LIST_SECTOR = 0xFFFFFFFC
CELL_RECORDS = {0x0203, 0x027E, 0x00BD, 0x0204, 0x00FD, 0x0201, 0x00BE, 0x0205, 0x0006}


def records(stream, pos):
    """(offset, type, data) of the records from pos up to and with the next EOF record."""
    while pos + 4 <= len(stream):
        kind, size = struct.unpack_from("<HH", stream, pos)
        yield pos, kind, stream[pos + 4:pos + 4 + size]
        if kind == 0x000A:
            return
        pos += 4 + size


def sheet_cells(stream, name):
    """(offset, row, column) of each cell record of the named sheet, and the offset of its list record."""
    for pos, kind, data in records(stream, 0):
        if kind == 0x0085 and data[8:8 + data[6]].decode("latin-1") == name:
            start, listed = struct.unpack_from("<L", data)[0], pos
    cells = [(pos, *struct.unpack_from("<HH", data))
             for pos, kind, data in records(stream, start) if kind in CELL_RECORDS]
    return cells, listed


def records_end(stream):
    pos = 0
    while struct.unpack_from("<HH", stream, pos) != (0, 0):
        pos += 4 + struct.unpack_from("<H", stream, pos + 2)[0]
    return pos


def compound(shift, workbook, mini=b"", mini_fat=b""):
    """A compound file with the Workbook stream, or with it inside the mini stream when mini is given:
    the streams each in a run of sectors, then the directory, the allocation table and its list sectors."""
    size = 1 << shift
    per = size // 4
    stored = [mini, mini_fat] if mini else [workbook]
    runs = [data + b"\0" * (-len(data) % size) for data in stored]
    firsts = [sum(len(r) for r in runs[:i]) // size for i in range(len(runs))]
    used = sum(len(r) for r in runs) // size + 1  # and one directory sector
    fats = 1
    while True:
        lists = max(0, -(-(fats - 109) // (per - 1)))
        if used + fats + lists <= fats * per:
            break
        fats += 1
    table = []
    for first, run in zip(firsts, runs):
        count = len(run) // size
        table += [first + i + 1 for i in range(count - 1)] + [END_OF_CHAIN]
    directory = len(table)
    table += [END_OF_CHAIN] + [FAT_SECTOR] * fats + [LIST_SECTOR] * lists
    table += [FREE] * (fats * per - len(table))
    fat_ids = list(range(directory + 1, directory + 1 + fats))
    list_ids = list(range(directory + 1 + fats, directory + 1 + fats + lists))

    def entry(name, kind, child, start, length):
        encoded = (name + "\0").encode("utf-16-le") if name else b""
        return (encoded.ljust(64, b"\0") + struct.pack("<HBB3L", len(encoded), kind, 1, FREE, FREE, child)
                + b"\0" * 36 + struct.pack("<LQ", start, length))

    dir_data = entry("Root Entry", 5, 1, firsts[0] if mini else END_OF_CHAIN, len(mini))
    # In the mini stream the workbook starts at mini sector 0.
    dir_data += entry("Workbook", 2, FREE, 0 if mini else firsts[0], len(workbook))
    dir_data = dir_data.ljust(size, b"\0")
    for at in range(256, size, 128):  # unused entries link nowhere
        dir_data = dir_data[:at + 68] + struct.pack("<3L", FREE, FREE, FREE) + dir_data[at + 80:]

    header = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16
    header += struct.pack("<HHHHH6x", 0x3E, 3 if shift == 9 else 4, 0xFFFE, shift, 6)
    header += struct.pack("<9L", 0 if shift == 9 else 1, fats, directory, 0, 4096,
                          firsts[1] if mini else END_OF_CHAIN, len(runs[1]) // size if mini else 0,
                          list_ids[0] if lists else END_OF_CHAIN, lists)
    header += struct.pack("<109L", *(fat_ids[:109] + [FREE] * (109 - min(109, fats))))
    header = header.ljust(size, b"\0")

    fat_data = struct.pack("<%dL" % len(table), *table)
    rest = fat_ids[109:]
    list_data = b""
    for i in range(lists):
        ids = rest[i * (per - 1):(i + 1) * (per - 1)]
        ids += [FREE] * (per - 1 - len(ids)) + [list_ids[i + 1] if i + 1 < lists else END_OF_CHAIN]
        list_data += struct.pack("<%dL" % per, *ids)
    return header + b"".join(runs) + dir_data + fat_data + list_data


def relayout(stream, action):
    if action == "mini":
        workbook = stream[:records_end(stream)]
        assert len(workbook) < 4096
        mini = workbook + b"\0" * (-len(workbook) % 64)
        count = len(mini) // 64
        mini_fat = struct.pack("<%dL" % count, *(list(range(1, count)) + [END_OF_CHAIN]))
        return compound(9, workbook, mini, mini_fat)
    if action == "sectors4096":
        return compound(12, stream)
    if action == "large":
        return compound(9, stream.ljust(8 << 20, b"\0"))
    raise SystemExit("unknown action " + action)


def damage(data, stream, action):
    # write_xls.py's files hold the stream in one run of sectors right after the header.
    assert data[SECTOR:SECTOR + len(stream)] == stream
    cells, listed = sheet_cells(stream, "Sheet1")
    row51 = min(pos for pos, row, column in cells if row == 50)
    data = bytearray(data)
    if action == "truncate":
        return bytes(data[:SECTOR + row51])
    if action == "chain":
        fat = (struct.unpack_from("<L", data, 76)[0] + 1) * SECTOR
        struct.pack_into("<L", data, fat + 4 * (row51 // SECTOR - 1), END_OF_CHAIN)
    elif action == "zeros":
        data[SECTOR + row51:SECTOR + row51 + 64] = b"\0" * 64
    elif action == "row":
        struct.pack_into("<H", data, SECTOR + max(cells)[0] + 4, 60000)
    elif action == "globals":
        data[SECTOR + listed:SECTOR + listed + 4] = b"\0" * 4
    elif action in ("rstring", "blank"):
        pos = next(pos for pos, row, column in cells if (row, column) == (2, 1))
        assert struct.unpack_from("<HH", stream, pos) == (0x00FD, 10)
        if action == "rstring":
            text = b"Rich text"
            rich = struct.pack("<HHHHB", 2, 1, 15, len(text), 0) + text + struct.pack("<H", 0)
            replaced = struct.pack("<HH", 0x00D6, len(rich)) + rich
        else:
            replaced = stream[pos:pos + 14] + struct.pack("<HHHHH", 0x0201, 6, 2, 1, 15)
        grown = stream[:pos] + replaced + stream[pos + 14:]
        # Sheet1 is the last sheet: only the stream's zero padding after it moves.
        assert grown[len(stream):] == b"\0" * (len(grown) - len(stream))
        data[SECTOR:SECTOR + len(stream)] = grown[:len(stream)]
    elif action == "strings":
        sst = next(pos for pos, kind, _ in records(stream, 0) if kind == 0x00FC)
        data[SECTOR + sst + 200:SECTOR + sst + 264] = b"\xFF" * 64
    else:
        raise SystemExit("unknown action " + action)
    return bytes(data)


def main():
    source, out, action = sys.argv[1:4]
    data = open(source, "rb").read()
    stream = compdoc.CompDoc(data).get_named_stream("Workbook")
    if action in ("mini", "sectors4096", "large"):
        result = relayout(stream, action)
        before = xlrd.open_workbook(file_contents=data)
        # xlrd reads only 512-byte sectors; FreeXL's reading of the other layout is the test itself.
        after = xlrd.open_workbook(file_contents=result) if action != "sectors4096" else before
        for sheet in before.sheets():
            assert [c.value for row in sheet.get_rows() for c in row] == \
                [c.value for row in after.sheet_by_name(sheet.name).get_rows() for c in row], sheet.name
    else:
        result = damage(data, stream, action)
    with open(out, "wb") as f:
        f.write(result)


if __name__ == "__main__":
    main()
