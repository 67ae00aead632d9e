/*
 * Writes .xls files from rows of QVariant values and checks what two independent readers, xlrd and
 * FreeXL, find in them. Most cases build captions and records, save them, and compare each sheet
 * with the rows SheetOf expects, first through xlrd and then through FreeXL. Bold cells, footers,
 * widths and structural warnings are checked through xlrd alone, since the FreeXL reader does not
 * fill them. The cases also cover the splitting of long tables and long texts, a large file, and
 * saves that must fail.
 */
#include "output/xls/XlsTable.h"

#include "ProgramFolder.h"
#include "XlsReaders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace {

// In Excel's footer codes &P stands for the page number and &N for the number of pages; the
// readers return the codes as they are stored.
const QString kFooter = QStringLiteral("Page &P of &N");

// What the readers should find on a sheet: the captions, then the records.
CellRows SheetOf(const QStringList &captions, const CellRows &records, qsizetype from, qsizetype count) {
    // Row 0 holds the captions, so the record at index `from` lands in row 1. A count of -1 takes
    // all records from `from` on, as QList::mid does.
    CellRows rows;
    QList<QVariant> captionRow;
    for (const QString &caption : captions)
        captionRow.append(caption);
    rows.append(captionRow);
    // Appending a list of rows adds each of them as a row of its own, while the line above adds a
    // single row.
    rows.append(records.mid(from, count));
    return Normalized(rows);
}

// Tests compare this whole set with the bold cells found, so a bold record cell fails them just as
// a plain caption does.
QSet<QPair<int, int>> CaptionCells(int columns) {
    QSet<QPair<int, int>> cells;
    for (int column = 0; column < columns; ++column)
        cells.insert({0, column});
    return cells;
}

// A failed save is recorded without ending the test, and the sheet count is returned either way.
int SaveTable(const QString &path, const QStringList &captions, const CellRows &records) {
    XlsTableWriter table(captions);
    for (const QList<QVariant> &record : records)
        table.AppendRow(record);
    QString error;
    EXPECT_TRUE(table.Save(path, &error)) << error.toStdString();
    return table.SheetCount();
}

} // namespace

TEST(XlsTable, SmallTableKeepsNumbersTextsEmptyCellsBoldCaptionsAndFooter) {
    ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("成绩表.xls"));
    // The path is already taken, so the save has to replace a file and not just create one.
    folder.write(QStringLiteral("成绩表.xls"), "an older file of that name, to be replaced");

    const QStringList captions = {QStringLiteral("考号"),
                                  QStringLiteral("姓名"),
                                  QStringLiteral("成绩"),
                                  QStringLiteral("名次"),
                                  QStringLiteral("语文基础知识与阅读理解得分"),
                                  QStringLiteral("T1")};
    // A null that still has the type QString, unlike the plain QVariant() used beside it; both
    // must end up as no cell.
    const QVariant sqlNull = QVariant(QMetaType(QMetaType::QString));
    // -536870912 is -2^29, the lowest signed integer of 30 bits, and 536870912 is 2^29, one above
    // the highest. The last record has five gaps before its only value, which is too large for a
    // signed 32-bit integer.
    const CellRows records = {
        {QStringLiteral("2024001"), QStringLiteral("张三"), 85.5, 1, 20, QStringLiteral("A")},
        {QStringLiteral("2024002"), QStringLiteral("李四"), QVariant(), 2, 0.1, sqlNull},
        {sqlNull, QStringLiteral("平均"), 70.25, QVariant(), 1.0 / 3, QStringLiteral("-")},
        // The limits of the compact integer form and numbers beyond it.
        {QStringLiteral("Ünïcode 与中文"), -536870912, 536870912, qlonglong(123456789012), -0.5, 1e-300},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), uint(4000000000u)},
    };
    int sheets = 0;
    QString error;
    ASSERT_TRUE(WriteXlsTable(path, captions, records, &sheets, &error)) << error.toStdString();
    EXPECT_EQ(sheets, 1);
    const CellRows expected = SheetOf(captions, records, 0, records.size());

    const ReadBook xlrd = ReadWithXlrd(path);
    // An empty log means xlrd had nothing to remark on the file's structure, which a comparison of
    // cells alone would not show.
    EXPECT_EQ(xlrd.warnings, QString());
    // Ends the test when nothing was read, since sheets[0] would then be out of range.
    ASSERT_EQ(xlrd.sheets.size(), 1);
    const ReadSheet &sheet = xlrd.sheets[0];
    EXPECT_EQ(sheet.name, QStringLiteral("Sheet 1"));
    EXPECT_TRUE(SameCells(sheet.rows, expected));
    EXPECT_EQ(sheet.boldCells, CaptionCells(captions.size()));
    EXPECT_EQ(sheet.footer, kFooter);
    // Thirteen Chinese characters need about 26 widths of a digit; "T1" needs far less.
    EXPECT_GE(sheet.widths.value(4), 26 * 256);
    EXPECT_LT(sheet.widths.value(5), sheet.widths.value(4) / 2);

    const ReadBook freexl = ReadWithFreeXl(path);
    ASSERT_EQ(freexl.sheets.size(), 1);
    EXPECT_EQ(freexl.sheets[0].name, QStringLiteral("Sheet 1"));
    EXPECT_TRUE(SameCells(freexl.sheets[0].rows, expected));
}

// A record in this format holds at most 8224 bytes and longer data goes on in continuation
// records. The first text needs 9000 bytes even at one byte a character, and the second 10000 at
// two bytes a character.
TEST(XlsTable, LongSharedStringTableIsContinuedAcrossRecords) {
    ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("texts.xls"));
    const QStringList captions = {QStringLiteral("文字"), QStringLiteral("重复"), QStringLiteral("序号")};
    // The empty text comes round in every fourth record and is expected back as no cell.
    const QStringList repeated = {QStringLiteral("对"), QStringLiteral("错"), QStringLiteral("B"), QString()};
    // Texts longer than a whole record must be split whatever the layout around them.
    CellRows records = {
        {QString(9000, QLatin1Char('x')), repeated[0], 0},
        {QString(5000, QChar(0x4E2D)), repeated[1], 1},
    };
    // Many texts of changing length and width put record boundaries at every kind of place.
    for (int i = 2; i < 3000; ++i) {
        // Every third text holds Chinese characters and the others only ASCII, so wide and narrow
        // texts alternate in the string table.
        const QString base =
            i % 3 == 0 ? QStringLiteral("第%1题答案").arg(i) : QStringLiteral("answer %1 ").arg(i);
        // The base is repeated 1 to 23 times: record 22 has 23 copies and record 23 has one. The
        // cycles of 3, 4 and 23 share no factor, so every combination turns up within 276 records.
        records.append({base.repeated(1 + i % 23), repeated[i % repeated.size()], i});
    }
    EXPECT_EQ(SaveTable(path, captions, records), 1);
    const CellRows expected = SheetOf(captions, records, 0, records.size());

    const ReadBook xlrd = ReadWithXlrd(path);
    EXPECT_EQ(xlrd.warnings, QString());
    ASSERT_EQ(xlrd.sheets.size(), 1);
    EXPECT_TRUE(SameCells(xlrd.sheets[0].rows, expected));

    const ReadBook freexl = ReadWithFreeXl(path);
    ASSERT_EQ(freexl.sheets.size(), 1);
    EXPECT_TRUE(SameCells(freexl.sheets[0].rows, expected));
}

// A sheet of this format has 65536 rows and the captions take one, which leaves 65535 records. Of
// 70000 records the second sheet therefore gets 4465, below captions of its own.
TEST(XlsTable, RecordsBeyondOneSheetContinueOnTheNextWithItsOwnCaptions) {
    ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("big.xls"));
    const QStringList captions = {QStringLiteral("序号"), QStringLiteral("姓名"), QStringLiteral("成绩")};
    CellRows records;
    for (int i = 0; i < 70000; ++i)
        records.append({i, QStringLiteral("学生%1").arg(i), i * 0.25});
    EXPECT_EQ(SaveTable(path, captions, records), 2);
    const qsizetype perSheet = XlsTableWriter::kRecordsPerSheet;
    const CellRows first = SheetOf(captions, records, 0, perSheet);
    const CellRows second = SheetOf(captions, records, perSheet, -1);

    const ReadBook xlrd = ReadWithXlrd(path);
    EXPECT_EQ(xlrd.warnings, QString());
    ASSERT_EQ(xlrd.sheets.size(), 2);
    EXPECT_EQ(xlrd.sheets[0].name, QStringLiteral("Sheet 1"));
    EXPECT_EQ(xlrd.sheets[1].name, QStringLiteral("Sheet 2"));
    EXPECT_TRUE(SameCells(xlrd.sheets[0].rows, first));
    EXPECT_TRUE(SameCells(xlrd.sheets[1].rows, second));
    for (const ReadSheet &sheet : xlrd.sheets) {
        EXPECT_EQ(sheet.boldCells, CaptionCells(captions.size())) << sheet.name.toStdString();
        EXPECT_EQ(sheet.footer, kFooter) << sheet.name.toStdString();
    }

    const ReadBook freexl = ReadWithFreeXl(path);
    ASSERT_EQ(freexl.sheets.size(), 2);
    EXPECT_TRUE(SameCells(freexl.sheets[0].rows, first));
    EXPECT_TRUE(SameCells(freexl.sheets[1].rows, second));
}

// Several tables in one workbook: each on sheets of its own name, with its own captions and widths; a
// table longer than a sheet goes on to "name 2" and the next table still starts a sheet of its own.
TEST(XlsTable, NamedTablesEachTakeTheirOwnSheets) {
    // The second table is five records longer than a sheet holds, and the third has captions only.
    ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("tables.xls"));
    const QStringList classCaptions = {QStringLiteral("班级"), QStringLiteral("平均分")};
    const CellRows classes = {{QStringLiteral("一年级二班的同学们"), 61.25}, {QStringLiteral("全体"), 65}};
    const QStringList checkCaptions = {QStringLiteral("考号"), QStringLiteral("行号")};
    CellRows checks;
    for (int i = 0; i < 65540; ++i)
        checks.append({QStringLiteral("%1").arg(i, 9, 10, QLatin1Char('0')), i + 1});
    const QStringList emptyCaptions = {QStringLiteral("空表")};

    XlsTableWriter book;
    book.StartTable(QStringLiteral("班级分析"), classCaptions);
    for (const QList<QVariant> &row : classes)
        book.AppendRow(row);
    // RecordCount and TableSheetCount speak of the table started last and begin anew with each
    // StartTable, while SheetCount covers the whole workbook.
    EXPECT_EQ(book.RecordCount(), 2);
    EXPECT_EQ(book.TableSheetCount(), 1);
    book.StartTable(QStringLiteral("数据检查"), checkCaptions);
    for (const QList<QVariant> &row : checks)
        book.AppendRow(row);
    EXPECT_EQ(book.RecordCount(), 65540);
    EXPECT_EQ(book.TableSheetCount(), 2);
    book.StartTable(QStringLiteral("空"), emptyCaptions);
    EXPECT_EQ(book.RecordCount(), 0);
    // One sheet for the first table, two for the second and one for the third, which takes its
    // sheet without having a record.
    EXPECT_EQ(book.SheetCount(), 4);
    QString error;
    ASSERT_TRUE(book.Save(path, &error)) << error.toStdString();

    const qsizetype perSheet = XlsTableWriter::kRecordsPerSheet;
    const QList<QPair<QString, CellRows>> expected = {
        {QStringLiteral("班级分析"), SheetOf(classCaptions, classes, 0, -1)},
        {QStringLiteral("数据检查"), SheetOf(checkCaptions, checks, 0, perSheet)},
        {QStringLiteral("数据检查 2"), SheetOf(checkCaptions, checks, perSheet, -1)},
        {QStringLiteral("空"), SheetOf(emptyCaptions, {}, 0, -1)},
    };
    const ReadBook xlrd = ReadWithXlrd(path);
    EXPECT_EQ(xlrd.warnings, QString());
    const ReadBook freexl = ReadWithFreeXl(path);
    ASSERT_EQ(xlrd.sheets.size(), expected.size());
    ASSERT_EQ(freexl.sheets.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(xlrd.sheets[i].name, expected[i].first);
        EXPECT_EQ(freexl.sheets[i].name, expected[i].first);
        EXPECT_TRUE(SameCells(xlrd.sheets[i].rows, expected[i].second)) << i;
        EXPECT_TRUE(SameCells(freexl.sheets[i].rows, expected[i].second)) << i;
        // The first expected row is the caption row, so its length is the number of bold cells.
        EXPECT_EQ(xlrd.sheets[i].boldCells, CaptionCells(int(expected[i].second.first().size()))) << i;
        EXPECT_EQ(xlrd.sheets[i].footer, kFooter) << i;
    }
    // The long class name widens the first column of its own table only.
    EXPECT_GE(xlrd.sheets[0].widths.value(0), 18 * 256);
    // Widths belong to the table and not to the sheet, so the sheet with the last five records has
    // those of the full one.
    EXPECT_EQ(xlrd.sheets[1].widths.value(0), xlrd.sheets[2].widths.value(0));
    EXPECT_LT(xlrd.sheets[1].widths.value(0), 14 * 256);
}

// Tests both sides of each limit: 65535 records fill a sheet and one more opens the next, likewise
// at 131070, which is twice 65535. A table without records still has one sheet. No file is
// written.
TEST(XlsTable, SheetCountFollowsTheRecordsPerSheet) {
    const struct {
        int records;
        int sheets;
    } cases[] = {{0, 1}, {65535, 1}, {65536, 2}, {131070, 2}, {131071, 3}};
    for (const auto &c : cases) {
        XlsTableWriter table({QStringLiteral("n")});
        for (int i = 0; i < c.records; ++i)
            table.AppendRow({i});
        EXPECT_EQ(table.SheetCount(), c.sheets) << c.records << " records";
        EXPECT_EQ(table.RecordCount(), c.records);
    }
}

// The file holds 8000 texts of 1000 characters, 8 digits and 992 letters, so about 8 million bytes
// against the 7143424 that the header's own list covers.
TEST(XlsTable, WorkbookOverSevenMegabytesListsFurtherFatSectors) {
    ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("large.xls"));
    const QStringList captions = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                  QStringLiteral("D")};
    CellRows records;
    for (int row = 0; row < 2000; ++row) {
        QList<QVariant> record;
        // The running number makes every text different, so the shared string table cannot fold
        // any of them together and keep the file small.
        for (int column = 0; column < 4; ++column)
            record.append(QString::number(row * 4 + column).rightJustified(8, QLatin1Char('0')) +
                          QString(992, QChar(u'a' + (row + column) % 26)));
        records.append(record);
    }
    EXPECT_EQ(SaveTable(path, captions, records), 1);
    // The header lists 109 FAT sectors, which cover 109 * 128 sectors of 512 bytes.
    ASSERT_GT(QFileInfo(path).size(), 109 * 128 * 512);
    const CellRows expected = SheetOf(captions, records, 0, records.size());

    const ReadBook xlrd = ReadWithXlrd(path);
    EXPECT_EQ(xlrd.warnings, QString());
    ASSERT_EQ(xlrd.sheets.size(), 1);
    EXPECT_TRUE(SameCells(xlrd.sheets[0].rows, expected));

    const ReadBook freexl = ReadWithFreeXl(path);
    ASSERT_EQ(freexl.sheets.size(), 1);
    EXPECT_TRUE(SameCells(freexl.sheets[0].rows, expected));
}

// Two causes of failure: a parent folder that does not exist, and a target name that belongs to a
// folder.
TEST(XlsTable, UnwritablePathFailsNamingTheFile) {
    ProgramFolder folder;
    folder.makeFolder(QStringLiteral("taken.xls"));
    const QString paths[] = {folder.file(QStringLiteral("missing/成绩表.xls")),
                             folder.file(QStringLiteral("taken.xls"))};
    for (const QString &path : paths) {
        XlsTableWriter table({QStringLiteral("考号")});
        table.AppendRow({QStringLiteral("2024001")});
        QString error;
        EXPECT_FALSE(table.Save(path, &error)) << path.toStdString();
        // Only the beginning with the path in native form is compared; what follows the colon may
        // differ with the cause.
        EXPECT_TRUE(error.startsWith(QStringLiteral("无法写入文件 %1：").arg(QDir::toNativeSeparators(path))))
            << error.toStdString();
    }
    // A failed save must neither replace the folder of that name nor create the missing one.
    EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("taken.xls"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("missing"))));
}
