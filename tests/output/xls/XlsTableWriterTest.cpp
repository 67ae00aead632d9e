/*
 * Tests the table writer that takes its rows as TableCell values, mostly by saving a workbook and
 * reading it back with xlrd and FreeXL. Rows written as QVariant lists pass through AppendValues,
 * and SheetOf gives the rows the readers should then find. Two further cases look at the writer's
 * way of keeping rows: one compares its output byte for byte with an XlsWorkbook filled with the
 * same cells, the other watches the folder for traces of the temporary and makes it fail. Where a
 * place for the temporary is set, this happens before the first row is appended.
 */
#include "output/xls/XlsTableWriter.h"

#include "common/AtomicFile.h"
#include "common/StringHelpers.h"

#include "ProgramFolder.h"
#include "XlsReaders.h"
#include "XlsRows.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <limits>
#include <string>

namespace {

// The footer is expected with its codes unresolved: Excel puts in the page for &P and the number
// of pages for &N when it prints.
const QString kFooter = QStringLiteral("Page &P of &N");

// What the readers should find on a sheet: the captions, then the records.
CellRows SheetOf(const QStringList &captions, const CellRows &records, qsizetype from, qsizetype count) {
    // Builds one sheet's share of the records: SheetOf(captions, records, 65535, -1) gives the
    // captions and everything from record 65535 on. Normalized then makes the values comparable
    // with those the readers report.
    CellRows rows;
    QList<QVariant> captionRow;
    for (const QString &caption : captions)
        captionRow.append(caption);
    rows.append(captionRow);
    // This overload adds the rows of the list one by one, so the records become rows beside the
    // captions and not one nested row.
    rows.append(records.mid(from, count));
    return Normalized(rows);
}

// Holds the cells of row 0 only; an exact match with a reader's set also shows that no record is
// bold.
QSet<QPair<int, int>> CaptionCells(int columns) {
    QSet<QPair<int, int>> cells;
    for (int column = 0; column < columns; ++column)
        cells.insert({0, column});
    return cells;
}

// Sets no place for the temporary, so these cases run with the writer's default. A failed save is
// noted as a test failure, and the count comes back all the same.
int SaveTable(const QString &path, const QStringList &captions, const CellRows &records) {
    XlsTableWriter table(captions);
    for (const QList<QVariant> &record : records)
        AppendValues(table, record);
    QString error;
    EXPECT_TRUE(table.save(path, &error)) << error.toStdString();
    return table.sheetCount();
}

} // namespace

TEST(XlsTable, SmallTableKeepsNumbersTextsEmptyCellsBoldCaptionsAndFooter) {
    ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("成绩表.xls"));
    // Something must already be there under the name, so that the test covers replacing a file.
    folder.write(QStringLiteral("成绩表.xls"), "an older file of that name, to be replaced");

    const QStringList captions = {QStringLiteral("考号"),
                                  QStringLiteral("姓名"),
                                  QStringLiteral("成绩"),
                                  QStringLiteral("名次"),
                                  QStringLiteral("语文基础知识与阅读理解得分"),
                                  QStringLiteral("T1")};
    // This null carries the type QString, while QVariant() has no type; the readers must find no
    // cell for either.
    const QVariant sqlNull = QVariant(QMetaType(QMetaType::QString));
    // The fourth record straddles the range of signed 30-bit integers: -2^29 is just inside and
    // 2^29 just outside. The last one begins with five nulls, so its only cell must still land in
    // column 5.
    const CellRows records = {
        {QStringLiteral("2024001"), QStringLiteral("张三"), 85.5, 1, 20, QStringLiteral("A")},
        {QStringLiteral("2024002"), QStringLiteral("李四"), QVariant(), 2, 0.1, sqlNull},
        {sqlNull, QStringLiteral("平均"), 70.25, QVariant(), 1.0 / 3, QStringLiteral("-")},
        // The limits of the compact integer form and numbers beyond it.
        {QStringLiteral("Ünïcode 与中文"), -536870912, 536870912, qlonglong(123456789012), -0.5, 1e-300},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), uint(4000000000u)},
    };
    XlsTableWriter table(captions);
    // Takes the path of the workbook itself, the same one that is passed to save below.
    table.setTemporaryPlace(path);
    for (const QList<QVariant> &row : records)
        AppendValues(table, row);
    QString error;
    ASSERT_TRUE(table.save(path, &error)) << error.toStdString();
    EXPECT_EQ(table.sheetCount(), 1);
    const CellRows expected = SheetOf(captions, records, 0, records.size());

    const ReadBook xlrd = ReadWithXlrd(path);
    // xlrd logs oddities in a file's structure and may still read the cells, so its log is checked
    // apart from them.
    EXPECT_EQ(xlrd.warnings, QString());
    // Stops here if the reader failed, because the lines below index the first sheet.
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

// Texts sit in a shared table whose records hold at most 8224 bytes each. With 9000 narrow and
// 5000 two-byte characters, each of the first two texts is larger than that by itself.
TEST(XlsTable, LongSharedStringTableIsContinuedAcrossRecords) {
    ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("texts.xls"));
    const QStringList captions = {QStringLiteral("文字"), QStringLiteral("重复"), QStringLiteral("序号")};
    // The last of the four is empty, so a quarter of the cells in that column must come back as no
    // cell.
    const QStringList repeated = {QStringLiteral("对"), QStringLiteral("错"), QStringLiteral("B"), QString()};
    // Texts longer than a whole record must be split whatever the layout around them.
    CellRows records = {
        {QString(9000, QLatin1Char('x')), repeated[0], 0},
        {QString(5000, QChar(0x4E2D)), repeated[1], 1},
    };
    // Many texts of changing length and width put record boundaries at every kind of place.
    for (int i = 2; i < 3000; ++i) {
        // Mixes texts with Chinese characters and texts of pure ASCII, so a split may fall in
        // either kind.
        const QString base =
            i % 3 == 0 ? QStringLiteral("第%1题答案").arg(i) : QStringLiteral("answer %1 ").arg(i);
        // Between 1 and 23 copies of the base: record 2 has three, record 22 has 23, and record 23
        // starts again with one.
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

// The limit of 65535 records a sheet comes from the format's 65536 rows less the one for captions.
// The 70000 records leave 4465 for the second sheet.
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
    // The sheet opened on the way must get the bold captions and the footer just as the first
    // does.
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
    // One short table, one that needs a second sheet for its last 5 of 65540 records, and one
    // without records.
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
    book.startTable(QStringLiteral("班级分析"), classCaptions);
    for (const QList<QVariant> &row : classes)
        AppendValues(book, row);
    // Counts the sheets of the current table only; after the next startTable it speaks of that
    // one.
    EXPECT_EQ(book.tableSheetCount(), 1);
    book.startTable(QStringLiteral("数据检查"), checkCaptions);
    for (const QList<QVariant> &row : checks)
        AppendValues(book, row);
    EXPECT_EQ(book.tableSheetCount(), 2);
    book.startTable(QStringLiteral("空"), emptyCaptions);
    // 1 + 2 + 1: the table without records has its sheet as soon as it is started.
    EXPECT_EQ(book.sheetCount(), 4);
    QString error;
    ASSERT_TRUE(book.save(path, &error)) << error.toStdString();

    const qsizetype perSheet = XlsTableWriter::kRecordsPerSheet;
    // Sheets are expected in the order the tables were started, with a continuation right behind
    // the sheet it continues.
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
        EXPECT_EQ(xlrd.sheets[i].boldCells, CaptionCells(int(expected[i].second.first().size()))) << i;
        EXPECT_EQ(xlrd.sheets[i].footer, kFooter) << i;
    }
    // The long class name widens the first column of its own table only.
    EXPECT_GE(xlrd.sheets[0].widths.value(0), 18 * 256);
    // The continuation holds just five records, yet it shares the widths measured over the whole
    // table.
    EXPECT_EQ(xlrd.sheets[1].widths.value(0), xlrd.sheets[2].widths.value(0));
    EXPECT_LT(xlrd.sheets[1].widths.value(0), 14 * 256);
}

// Checks the step from one sheet to the next at the exact limits: 65535 records give one sheet,
// 65536 two, 131070 still two and 131071 three. Zero records give one, since the captions need a
// sheet.
TEST(XlsTable, SheetCountFollowsTheRecordsPerSheet) {
    const struct {
        int records;
        int sheets;
    } cases[] = {{0, 1}, {65535, 1}, {65536, 2}, {131070, 2}, {131071, 3}};
    for (const auto &c : cases) {
        XlsTableWriter table({QStringLiteral("n")});
        for (int i = 0; i < c.records; ++i)
            AppendValues(table, {i});
        EXPECT_EQ(table.sheetCount(), c.sheets) << c.records << " records";
    }
}

// 2000 rows of four texts with 1000 characters each make about 8 million bytes. The header's list
// reaches 109 * 128 * 512 = 7143424 bytes, so the file needs further lists beyond it.
TEST(XlsTable, WorkbookOverSevenMegabytesListsFurtherFatSectors) {
    ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("large.xls"));
    const QStringList captions = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                  QStringLiteral("D")};
    CellRows records;
    for (int row = 0; row < 2000; ++row) {
        QList<QVariant> record;
        // Each text starts with its own number, row * 4 + column, padded to eight digits; equal
        // texts would be stored once and the file would stay small.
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

// The first path lies in a folder that does not exist, and the second is itself a folder.
TEST(XlsTable, UnwritablePathFailsNamingTheFile) {
    ProgramFolder folder;
    folder.makeFolder(QStringLiteral("taken.xls"));
    const QString paths[] = {folder.file(QStringLiteral("missing/成绩表.xls")),
                             folder.file(QStringLiteral("taken.xls"))};
    for (const QString &path : paths) {
        XlsTableWriter table({QStringLiteral("考号")});
        AppendValues(table, {QStringLiteral("2024001")});
        QString error;
        EXPECT_FALSE(table.save(path, &error)) << path.toStdString();
        // The message must name the workbook's path with native separators; the part after the
        // colon is left open.
        EXPECT_TRUE(error.startsWith(QStringLiteral("无法写入文件 %1：").arg(QDir::toNativeSeparators(path))))
            << error.toStdString();
    }
    // Neither failure may change the disk: the folder is still a folder and the missing one has
    // not been made.
    EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("taken.xls"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("missing"))));
}

namespace {

TableCell Text(const std::string &text) {
    TableCell cell;
    cell.kind = TableCell::Kind::Text;
    cell.text = text;
    return cell;
}

TableCell Number(double value) {
    TableCell cell;
    cell.kind = TableCell::Kind::Real;
    cell.real = value;
    return cell;
}

// The kind has to match the field that is set, because the field is chosen by it: the loop in the
// test below takes `real` for the kind Real and converts `integer` for Integer.
TableCell Integer(qint64 value) {
    TableCell cell;
    cell.kind = TableCell::Kind::Integer;
    cell.integer = value;
    return cell;
}

} // namespace

// The table writer encodes its rows as they come and keeps them in a temporary; a workbook held in memory
// encodes the same cells only when it is written. Both must give the same bytes and the same progress,
// across sheets, blocks of rows, runs of numbers and every kind of cell.
TEST(XlsTable, StreamedRowsGiveTheBytesOfTheSameCellsHeldInMemory) {
    // 70000 records make both workbooks run on to a second sheet, so the change of sheet is part
    // of the comparison.
    ProgramFolder folder;
    const QStringList captions = {QStringLiteral("考号"), QStringLiteral("姓名"), QStringLiteral("成绩"),
                                  QStringLiteral("T1"),   QStringLiteral("T2"),   QStringLiteral("备注")};
    const int records = 70000;
    // One-byte, empty, Chinese and accented texts, and a character that takes two UTF-16 units.
    // With six texts and ten numbers, the pairs repeat every 30 records.
    const std::string texts[] = {"A", "BCD", "", "张三", "Ünï", "😀"};
    // Whole numbers at the edge of the 30-bit range, fractions, a negative zero, an infinity and a
    // NaN. The test asks only that both ways encode them alike, not what a reader makes of them.
    const double numbers[] = {0,           3,    -536870912,
                              536870912,   0.25, 1.0 / 3,
                              1e300,       -0.0, std::numeric_limits<double>::infinity(),
                              std::nan("")};

    XlsTableWriter streamed(captions);
    streamed.setTemporaryPlace(folder.file(QStringLiteral("streamed.xls")));
    XlsWorkbook held;
    // The pointers are used again after further sheets have been added, so the test relies on the
    // references from addSheet staying valid.
    std::vector<XlsWorksheet *> sheets;
    QList<int> widths(captions.size(), 0);
    // Does by hand what the table writer does by itself for a new sheet: the name, the footer and
    // the bold captions in row 0. The number is taken before the pointer is added, so the first
    // sheet is "Sheet 1".
    const auto startSheet = [&] {
        sheets.push_back(&held.addSheet(QStringLiteral("Sheet %1").arg(sheets.size() + 1)));
        sheets.back()->setFooter(QStringLiteral("Page &P of &N"));
        for (int column = 0; column < captions.size(); ++column)
            sheets.back()->setText(0, column, captions[column], true);
    };
    startSheet();
    // Captions count towards the widths as well, so a column without longer texts is as wide as
    // its caption needs.
    for (int column = 0; column < captions.size(); ++column)
        widths[column] = DisplayWidth(captions[column]);

    for (int i = 0; i < records; ++i) {
        // A named string and not a temporary, so its characters last as long as the cells made
        // from it.
        const std::string examNumber = std::to_string(202400000 + i);
        const std::string &text = texts[size_t(i) % std::size(texts)];
        const double number = numbers[size_t(i) % std::size(numbers)];
        // Columns 2 to 4 hold numbers side by side, a real followed by integers, which gives the
        // writer runs of numbers in one row.
        TableCell cells[] = {Text(examNumber), Text(text),
                             Number(number),   Integer(i % 5),
                             Integer(i % 7),   i % 3 == 0 ? TableCell() : Integer(qint64(1) << 40)};
        // Rows of every length, an empty one among them.
        const int count = i % 1000 == 999 ? 0 : 6 - i % 3;
        // The count is 6, 5 or 4 for i % 3 of 0, 1 or 2, and 0 for every thousandth record. A row
        // of six ends in a null cell. Record 69999, the last, is one of the empty ones.
        streamed.appendCells(cells, count);

        // Row 0 belongs to the captions: record 0 goes to row 1, record 65534 to row 65535, and
        // record 65535 to row 1 of the next sheet.
        const int sheetRow = 1 + i % XlsTableWriter::kRecordsPerSheet;
        // The first sheet was started before the loop, hence the test for i > 0. The new sheet has
        // to exist before the row is set, since the row goes to the last one in the list.
        if (i > 0 && sheetRow == 1)
            startSheet();
        XlsWorksheet &sheet = *sheets.back();
        for (int column = 0; column < count; ++column) {
            const TableCell &cell = cells[column];
            // An empty text is still set as a text, while a null sets no cell at all; both
            // workbooks must agree on that too.
            if (cell.kind == TableCell::Kind::Text) {
                const QString value = QString::fromUtf8(cell.text.data(), qsizetype(cell.text.size()));
                sheet.setText(sheetRow, column, value);
                widths[column] = std::max(widths[column], DisplayWidth(value));
            } else if (cell.kind != TableCell::Kind::Null) {
                // Integers are passed as double here, so the streamed writer must encode an
                // integer cell as it would the equal real one.
                sheet.setNumber(sheetRow, column,
                                cell.kind == TableCell::Kind::Real ? cell.real : double(cell.integer));
            }
        }
    }
    // Widths are known only after the last record, and both sheets get the same ones, taken over
    // the whole table.
    for (XlsWorksheet *sheet : sheets) {
        for (int column = 0; column < widths.size(); ++column)
            sheet->setColumnWidth(column, ColumnWidthFor(widths[column]));
    }
    ASSERT_EQ(streamed.sheetCount(), 2);

    QByteArray streamedBytes, heldBytes;
    QList<qint64> streamedSteps, heldSteps;
    QBuffer streamedDevice(&streamedBytes), heldDevice(&heldBytes);
    streamedDevice.open(QIODevice::WriteOnly);
    heldDevice.open(QIODevice::WriteOnly);
    QString error;
    // append returns nothing, so the comma lets one statement note the step and return true.
    ASSERT_TRUE(streamed.write(streamedDevice, &error, [&](qint64 rows) {
        return streamedSteps.append(rows), true;
    })) << error.toStdString();
    ASSERT_TRUE(held.write(heldDevice, &error, [&](qint64 rows) { return heldSteps.append(rows), true; }))
        << error.toStdString();
    EXPECT_GT(streamedBytes.size(), 2 << 20); // more than the writer keeps in memory
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not megabytes of
    // binary data.
    EXPECT_TRUE(streamedBytes == heldBytes) << streamedBytes.size() << " bytes against " << heldBytes.size();
    // The whole lists are compared, so progress must be reported equally often and with the same
    // row counts.
    EXPECT_EQ(streamedSteps, heldSteps);
    // Two caption rows; the last record is empty, and a sheet ends with its last row that has cells.
    EXPECT_EQ(streamedSteps.last(), records + 2 - 1);
}

// The encoded rows wait in a temporary that is out of sight from the start; when it cannot be written the
// save fails naming the workbook, and the file of that name is kept.
TEST(XlsTable, TheRowsTemporaryLeavesNothingBehindAndItsFailureKeepsTheOldFile) {
    ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("成绩表.xls"));
    folder.write(QStringLiteral("成绩表.xls"), "an older workbook");
    // 70000 records with a different text in each are meant to be more than stays in memory; the
    // failing case depends on the rows really going to the temporary.
    const auto fill = [](XlsTableWriter *table) {
        for (int i = 0; i < 70000; ++i)
            AppendValues(*table, {QStringLiteral("考生%1").arg(i), i, i * 0.5});
    };

    XlsTableWriter failing({QStringLiteral("考号"), QStringLiteral("序号"), QStringLiteral("成绩")});
    // Only the temporary points into a missing folder, while the workbook's own path can be
    // written. Appending reports nothing, so the failure has to come out in save, under the name
    // of the workbook.
    failing.setTemporaryPlace(folder.file(QStringLiteral("missing/成绩表.xls")));
    fill(&failing);
    QString error;
    EXPECT_FALSE(failing.save(path, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("无法写入文件 %1：").arg(QDir::toNativeSeparators(path))))
        << error.toStdString();
    EXPECT_EQ(FileBytes(path), QByteArray("an older workbook"));
    // Hidden entries are listed too, so a leftover whose name starts with a dot would be noticed.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("成绩表.xls")}));

    XlsTableWriter table({QStringLiteral("考号"), QStringLiteral("序号"), QStringLiteral("成绩")});
    table.setTemporaryPlace(path);
    fill(&table);
    // Opened by hand instead of through save, so that the test knows the name of this file's own
    // temporary and can tell it from one for the rows.
    AtomicFile file(path);
    ASSERT_TRUE(file.open(&error)) << error.toStdString();
    const QString ownTemporary = QFileInfo(file.temporaryPath()).fileName();
    QStringList seen;
    // Lists the folder at each progress step, while the rows are being copied out; the last
    // listing is kept. Were there no step at all, the list would stay empty and the check below
    // would fail.
    ASSERT_TRUE(table.write(*file.device(), &error, [&](qint64) {
        seen = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        return true;
    })) << error.toStdString();
    // Exactly two entries: the new workbook under its temporary name and the old one, still in
    // place before the commit. A visible temporary for the rows would be a third.
    EXPECT_EQ(seen, QStringList({ownTemporary, QStringLiteral("成绩表.xls")}));
    ASSERT_TRUE(file.commit(&error)) << error.toStdString();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("成绩表.xls")}));
    // 65535 records on the first sheet and 4465 on the second show that the committed file is the
    // new workbook.
    EXPECT_EQ(ReadWithXlrd(path).sheets.size(), 2);
}
