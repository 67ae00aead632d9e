/*
 * Feeds the rows of an unsorted scan into RowOrder and compares the ids it returns with those from
 * SQLite's ORDER BY. SQLite itself supplies the expected order, so the test holds no sorted list
 * of its own.
 */
#include "store/RowOrder.h"

#include "store/SqlConnection.h"

#include "Database.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

// The order is SQLite's own: a column without affinity holding every kind of value, inserted out of
// order, comes out of RowOrder as from ORDER BY (equal values in the order of their rows).
TEST(RowOrder, SortsAsSqlitesOrderBy) {
    RecordingDialogs dialogs;
    StartedProgram program(dialogs);
    // Without a declared type the column converts nothing: 10 stays a number and '10' a text.
    Exec(program.database, QStringLiteral("CREATE TABLE t (k)"));
    // SQLite puts NULL first, then numbers, texts by their bytes, and blobs. So '10' comes before
    // '9' and 'B' before 'a', while 2 and 2.0 are equal. 9007199254740993 is 2^53 + 1, which a
    // double cannot hold; compared as doubles it would tie with 9007199254740992.0. The cast gives
    // a text with a zero byte inside, which sorts between 'a' and 'ab'.
    const QStringList values = {
        QStringLiteral("'b'"),
        QStringLiteral("NULL"),
        QStringLiteral("10"),
        QStringLiteral("'10'"),
        QStringLiteral("'9'"),
        QStringLiteral("2.5"),
        QStringLiteral("''"),
        QStringLiteral("x'0001'"),
        QStringLiteral("'ab'"),
        QStringLiteral("'a'"),
        QStringLiteral("-3"),
        QStringLiteral("2"),
        QStringLiteral("2.0"),
        QStringLiteral("x'00'"),
        QStringLiteral("'B'"),
        QStringLiteral("'考号'"),
        QStringLiteral("'é'"),
        QStringLiteral("NULL"),
        QStringLiteral("'100000001'"),
        QStringLiteral("'10000000'"),
        QStringLiteral("x''"),
        QStringLiteral("9007199254740993"),
        QStringLiteral("9007199254740992.0"),
        QStringLiteral("'a'"),
        QStringLiteral("-0.5"),
        QStringLiteral("CAST(x'610062' AS TEXT)"),
        QStringLiteral("'b'"),
    };
    for (const QString &value : values)
        Exec(program.database, QStringLiteral("INSERT INTO t (k) VALUES (%1)").arg(value));

    // The rowid settles ties, so the two NULLs or the two 'b' have one definite order.
    QList<qint64> expected;
    for (const QVariantList &row :
         QueryRows(program.database, QStringLiteral("SELECT rowid FROM t ORDER BY k, rowid")))
        expected.append(row.at(0).toLongLong());

    QString error;
    const std::unique_ptr<SqlStatement> scan =
        program.database.sql().prepare(QStringLiteral("SELECT rowid, k FROM t"), &error);
    ASSERT_TRUE(scan) << error.toStdString();
    RowOrder order;
    while (scan->step(&error)) {
        // Column 0 is the row's id and column 1 its sort key, taken from the row the scan stands
        // on.
        order.add(scan->columnInt(0), *scan, 1);
    }
    // step() ends the loop on a failure as well as after the last row; only the error text tells
    // them apart.
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const std::vector<qint64> ids = order.sortedIds();
    EXPECT_EQ(QList<qint64>(ids.begin(), ids.end()), expected);
}
