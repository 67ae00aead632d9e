#include "settings/RosterXls.h"

#include "output/xls/XlsWorkbook.h"
#include "settings/XlsSheetValues.h"

#include "Database.h"
#include "ProgramFolder.h"
#include "RecordingDialogs.h"
#include "RosterFixtures.h"

#include <gtest/gtest.h>

namespace {

// The roster sheet: texts, small and large numbers, and numbers in a date, a date-and-time and a time
// format, which FreeXL reads as texts.
void WriteRosterSheet(XlsWorkbook &book) {
    XlsWorksheet &sheet = book.addSheet(QStringLiteral("Sheet1"));
    sheet.setText(0, 0, QStringLiteral("考号"));
    sheet.setText(0, 1, QStringLiteral("姓名"));
    sheet.setText(0, 2, QStringLiteral("班级"));
    sheet.setText(1, 0, QStringLiteral("2024001"));
    sheet.setText(1, 1, QStringLiteral("张三"));
    sheet.setText(1, 2, QStringLiteral("1班"));
    sheet.setNumber(2, 0, 2024002);
    sheet.setText(2, 1, QStringLiteral("李四"));
    sheet.setNumber(2, 2, 3);
    sheet.setNumber(3, 0, 202400000003.0);
    sheet.setText(3, 1, QStringLiteral("王五"));
    sheet.setNumber(3, 2, 2.5);
    sheet.setText(4, 0, QStringLiteral("2024004"));
    sheet.setNumber(4, 1, 45536, false, QStringLiteral("yyyy-mm-dd"));
    sheet.setNumber(4, 2, 45536.75, false, QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    sheet.setText(5, 0, QStringLiteral("2024005"));
    sheet.setNumber(5, 1, 0.25, false, QStringLiteral("hh:mm:ss"));
}

QList<QVariantList> Classes(ProgramDatabase &database) {
    return QueryRows(database, QStringLiteral("SELECT 考号, 班级 FROM XMBJ ORDER BY 考号"));
}

} // namespace

// FreeXL refuses a workbook of more different texts than 1,048,576 without a reason, as if it were
// damaged: a county's roster exported to .xls holds that many. Its records are read instead, and give the
// roster FreeXL gives for the same sheet in a smaller workbook.
TEST(RosterXls, AWorkbookOfMoreTextsThanFreeXlTakesImportsAsFreeXlWouldReadIt) {
    RecordingDialogs dialogs;
    StartedProgram program(dialogs);
    const QString small = program.folder.file(QStringLiteral("small.xls"));
    const QString large = program.folder.file(QStringLiteral("large.xls"));
    QString error;
    {
        XlsWorkbook book;
        WriteRosterSheet(book);
        ASSERT_TRUE(book.save(small, &error)) << error.toStdString();
    }
    {
        XlsWorkbook book;
        WriteRosterSheet(book);
        XlsWorksheet &filler = book.addSheet(QStringLiteral("其他"));
        constexpr int kColumns = 17; // so that the texts fit on one sheet
        for (quint32 i = 0; i <= kFreeXlSharedStringLimit; ++i)
            filler.setText(int(i / kColumns), int(i % kColumns), QString::number(i, 36));
        ASSERT_TRUE(book.save(large, &error)) << error.toStdString();
    }

    int count = 0;
    ASSERT_TRUE(ImportRosterFile(program.database, small, &count, &error)) << error.toStdString();
    const QList<QVariantList> freeXlRoster = Roster(program.database);
    const QList<QVariantList> freeXlClasses = Classes(program.database);
    EXPECT_EQ(freeXlRoster, Pairs({{"2024001", "张三"},
                                   {"2024002", "李四"},
                                   {"202400000003", "王五"},
                                   {"2024004", "2024-09-01"},
                                   {"2024005", "06:00:00"}}));

    Exec(program.database, QStringLiteral("DELETE FROM XMK"));
    ASSERT_TRUE(ImportRosterFile(program.database, large, &count, &error)) << error.toStdString();
    EXPECT_EQ(count, 5);
    EXPECT_EQ(Roster(program.database), freeXlRoster);
    EXPECT_EQ(Classes(program.database), freeXlClasses);
    EXPECT_TRUE(Classes(program.database).contains(QVariantList({"2024004", "2024-09-01 18:00:00"})));
}
