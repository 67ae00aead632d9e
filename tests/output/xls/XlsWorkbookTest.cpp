/*
 * Saves small workbooks and reads them back through two separate readers, then checks that the
 * writers fail cleanly. The first test compares both readers with a single expected grid, so a
 * value that only one reader accepts still fails. The second builds workbooks that break a format
 * limit and looks for the error when saving, not when filling. The last sends a workbook and a
 * table to a device that runs out of room.
 */
#include "output/xls/XlsWorkbook.h"

#include "output/xls/XlsTableWriter.h"

#include "ProgramFolder.h"
#include "XlsReaders.h"
#include "XlsRows.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <limits>

TEST(XlsWorkbook, SheetsKeepCellsSetInAnyOrder) {
    ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("book.xls"));
    XlsWorkbook book;
    XlsWorksheet &scores = book.addSheet(QStringLiteral("成绩"));
    scores.setNumber(2, 3, 3);
    scores.setText(0, 0, QStringLiteral("replaced"));
    scores.setNumber(2, 1, 1);
    scores.setNumber(2, 5, 5); // a gap after column 3
    scores.setNumber(2, 2, 2.5);
    // Overwrites the text set at (0, 0) above: the later call wins even when the cell changes
    // type, so the grid expects 7.0 there.
    scores.setNumber(0, 0, 7);
    scores.setText(5, 0, QStringLiteral("加粗"), true);
    scores.setNumber(5, 1, 0.1, true);
    // An infinite number comes back as the text "inf", not as a numeric cell.
    scores.setNumber(4, 0, std::numeric_limits<double>::infinity());
    scores.setColumnWidth(2, 20);
    scores.setFooter(QStringLiteral("第 &P 页"));
    XlsWorksheet &empty = book.addSheet(QStringLiteral("Empty"));
    Q_UNUSED(empty);

    QString error;
    ASSERT_TRUE(book.save(path, &error)) << error.toStdString();
    // Skipped rows 1 and 3 stay as empty lists so later rows keep their index, and unset columns 0
    // and 4 of row 2 are null values.
    const CellRows expected = {
        {7.0},
        {},
        {QVariant(), 1.0, 2.5, 3.0, QVariant(), 5.0},
        {},
        {QStringLiteral("inf")},
        {QStringLiteral("加粗"), 0.1},
    };

    const ReadBook xlrd = ReadWithXlrd(path);
    EXPECT_EQ(xlrd.warnings, QString());
    ASSERT_EQ(xlrd.sheets.size(), 2);
    EXPECT_EQ(xlrd.sheets[0].name, QStringLiteral("成绩"));
    EXPECT_TRUE(SameCells(xlrd.sheets[0].rows, expected));
    EXPECT_EQ(xlrd.sheets[0].boldCells, (QSet<QPair<int, int>>{{5, 0}, {5, 1}}));
    // Widths are read in 1/256 of a character, so 20 characters come back as 5120.
    EXPECT_EQ(xlrd.sheets[0].widths.value(2), 20 * 256);
    EXPECT_EQ(xlrd.sheets[0].footer, QStringLiteral("第 &P 页"));
    EXPECT_EQ(xlrd.sheets[1].name, QStringLiteral("Empty"));
    EXPECT_TRUE(xlrd.sheets[1].rows.isEmpty());
    EXPECT_EQ(xlrd.sheets[1].footer, QString());

    const ReadBook freexl = ReadWithFreeXl(path);
    ASSERT_EQ(freexl.sheets.size(), 2);
    EXPECT_EQ(freexl.sheets[0].name, QStringLiteral("成绩"));
    EXPECT_TRUE(SameCells(freexl.sheets[0].rows, expected));
    EXPECT_TRUE(freexl.sheets[1].rows.isEmpty());
}

TEST(XlsWorkbook, WhatTheFormatCannotHoldFailsTheSaveAndWritesNothing) {
    const struct {
        const char *what;
        std::function<void(XlsWorkbook &)> fill;
        const char *reason;
    } cases[] = {
        {"row past the last", [](XlsWorkbook &b) { b.addSheet(QStringLiteral("S")).setNumber(65536, 0, 1); },
         "第 65537 行"},
        {"column past the last", [](XlsWorkbook &b) { b.addSheet(QStringLiteral("S")).setText(0, 256, "x"); },
         "第 257 列"},
        {"text too long",
         [](XlsWorkbook &b) {
             b.addSheet(QStringLiteral("S")).setText(0, 0, QString(32768, QLatin1Char('a')));
         },
         "32767"},
        {"bad sheet name", [](XlsWorkbook &b) { b.addSheet(QStringLiteral("1:2")); }, "1:2"},
        {"sheet name too long", [](XlsWorkbook &b) { b.addSheet(QString(32, QLatin1Char('s'))); }, "ssss"},
        {"same sheet name",
         [](XlsWorkbook &b) {
             b.addSheet(QStringLiteral("Sheet 1"));
             b.addSheet(QStringLiteral("sheet 1"));
         },
         "重复"},
        {"no sheet", [](XlsWorkbook &) {}, "没有工作表"},
    };
    ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("out.xls"));
    for (const auto &c : cases) {
        XlsWorkbook book;
        // Filling reports nothing to the caller; a broken limit shows up in the save below.
        c.fill(book);
        QString error;
        EXPECT_FALSE(book.save(path, &error)) << c.what;
        EXPECT_TRUE(error.startsWith(QStringLiteral("无法写入文件 %1：").arg(QDir::toNativeSeparators(path))))
            << c.what << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << c.what << ": " << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path)) << c.what;
        // Hidden entries count too, so a leftover temporary file fails the case. The folder is
        // shared, so it would fail the later cases as well.
        EXPECT_TRUE(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            << c.what;
    }
}

namespace {

// Takes `room` bytes, then refuses every write, as a disk that fills up.
class FillingDevice : public QIODevice {
public:
    explicit FillingDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }
    qint64 written() const { return m_written; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 length) override {
        // A write that would cross the limit is refused whole and not counted: with room for 10000
        // and 9000 taken, 1500 more bytes fail and the count stays 9000.
        if (m_written + length > m_room) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        m_written += length;
        return length;
    }

private:
    qint64 m_room;
    qint64 m_written = 0;
};

} // namespace

TEST(XlsWorkbook, AWriteThatFailsPartWayFailsTheWorkbookWithTheDevicesReason) {
    XlsWorkbook book;
    XlsWorksheet &sheet = book.addSheet(QStringLiteral("成绩"));
    // The texts all differ, so storing repeated strings once cannot shrink the output below the
    // device's room.
    for (int row = 0; row < 2000; ++row)
        sheet.setText(row, 0, QStringLiteral("考生%1").arg(row));
    XlsTableWriter table({QStringLiteral("考号")});
    for (int row = 0; row < 2000; ++row)
        AppendValues(table, {QStringLiteral("2024%1").arg(row)});
    const std::pair<const char *, std::function<bool(QIODevice &, QString *)>> writers[] = {
        {"workbook", [&book](QIODevice &device, QString *error) { return book.write(device, error); }},
        {"table", [&table](QIODevice &device, QString *error) { return table.write(device, error); }},
    };
    for (const auto &[what, write] : writers) {
        // A new device for each writer, because the byte count is never reset.
        FillingDevice full(10000);
        QString error;
        EXPECT_FALSE(write(full, &error)) << what;
        EXPECT_EQ(error, QStringLiteral("No space left on device")) << what;
        // Some bytes must have been accepted, which shows the failure came part way and not at the
        // first write.
        EXPECT_GT(full.written(), 0) << what;
    }
}
