#include "store/ScoreReportRows.h"

#include "store/Schema.h"
#include "store/SqlHelpers.h"

#include "Database.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

// Group columns are named by the teacher and may hold quotes and brackets; the report reads each by its
// own name on either path to the database, and gives the rows in exam-number order.
TEST(ScoreReportRows, GroupColumnsWithQuotesAreReadByTheirOwnNames) {
    RecordingDialogs dialogs;
    StartedProgram program(dialogs);
    QString error;
    const QString single = QStringLiteral("选\"择"), multiple = QStringLiteral("\"]多选");
    ASSERT_TRUE(CreateScoreTable(program.database, {{single, 1, 1}, {multiple, 2, 2}}, 2, &error))
        << error.toStdString();
    QSqlQuery insert(program.database.connection());
    ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO CJK (考号, 成绩, %1, %2) VALUES (?, ?, ?, ?)")
                                   .arg(QuoteIdent(single), QuoteIdent(multiple))));
    const QList<QVariantList> rows = {{"0002", 7.5, 3.0, 4.5}, {"0001", 6.0, 2.5, 3.5}};
    for (const QVariantList &row : rows) {
        for (int i = 0; i < row.size(); ++i)
            insert.bindValue(i, row.at(i));
        ASSERT_TRUE(insert.exec());
    }

    QStringList columns;
    QList<bool> numeric;
    const auto read = ScoreReportRows::open(program.database, {QStringLiteral("考号"), single, multiple}, {},
                                            &columns, &numeric, &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(columns, QStringList({QStringLiteral("考号"), single, multiple}));
    EXPECT_EQ(numeric, QList<bool>({false, true, true}));
    QList<QVariantList> got;
    ASSERT_TRUE(read->read(0, read->size(), &got, &error)) << error.toStdString();
    EXPECT_EQ(got, QList<QVariantList>({{"0001", 2.5, 3.5}, {"0002", 3.0, 4.5}}));
}
