/*
 * Guards and builds the result tables whose columns depend on the question groups. Group names are
 * checked against the fixed columns and each other before they serve as column names. Table
 * creation drops the old table, so its rows and columns go together. Before stored scores are
 * used, a separate check confirms that the needed columns exist and that the required ones hold no
 * NULL.
 */
#include "store/Schema.h"

#include "common/StringHelpers.h"
#include "store/ClassStatsTable.h"
#include "store/ProgramDatabase.h"
#include "store/SqlHelpers.h"
#include "store/Tables.h"

#include <QSqlRecord>
#include <QVariant>

#include <algorithm>

bool CheckGroupNames(const std::vector<QuestionGroup> &groups, int questionCount, QString *error) {
    // Layouts made without groups list just the columns a group name must not repeat. The score
    // table's list also depends on the question count.
    const QStringList fixed = ScoreTableLayout({}, questionCount).columnNames();
    const QStringList classFixed = ClassStatsTableLayout({}).columnNames();
    for (size_t i = 0; i < groups.size(); ++i) {
        const QString &name = groups[i].name;
        QString problem;
        if (IsBlank(name)) {
            problem = QStringLiteral("第 %1 个大题没有名称").arg(i + 1);
        } else if (HasNameIgnoringAsciiCase(fixed, name)) {
            problem = QStringLiteral("大题名称“%1”与成绩表的固定列同名").arg(name);
        } else if (HasNameIgnoringAsciiCase(classFixed, name)) {
            problem = QStringLiteral("大题名称“%1”与班级分析表的固定列同名").arg(name);
        } else {
            // Only earlier groups are compared, so a name shared by groups 1 and 3 is reported
            // when the loop reaches group 3.
            for (size_t j = 0; j < i; ++j) {
                if (SameNameIgnoringAsciiCase(groups[j].name, name))
                    problem = QStringLiteral("大题名称“%1”重复").arg(name);
            }
        }
        if (!problem.isEmpty()) {
            // `error` may be null here, for a caller that needs only the verdict.
            if (error)
                *error = problem + QStringLiteral("，请在大题设置中修改后再统计。");
            return false;
        }
    }
    return true;
}

namespace {

// Drops the table when it is there and creates it from `layout`.
bool ReplaceTable(ProgramDatabase &database, const TableLayout &layout, QString *error) {
    QSqlQuery command(database.connection());
    if (database.sql().tableExists(layout.name) &&
        !RunSql(command, QStringLiteral("DROP TABLE %1").arg(layout.name), error))
        return false;
    return RunSql(command, database.sql().createTableSql(layout), error);
}

} // namespace

// The names are used as given and not checked here; CheckGroupNames is the test that they can
// serve as columns.
bool CreateScoreTable(ProgramDatabase &database, const std::vector<QuestionGroup> &groups, int questionCount,
                      QString *error) {
    return ReplaceTable(database, ScoreTableLayout(GroupNames(groups), questionCount), error);
}

bool CreateItemStatsTable(ProgramDatabase &database, QString *error) {
    return ReplaceTable(database, ItemStatsTableLayout(), error);
}

QString EmptyColumnText(qint64 rows, const QString &column) {
    // The column name goes in last, so a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("成绩表 CJK 中有 %1 行的“%2”为空，数据库可能已损坏。请重新统计。")
        .arg(rows)
        .arg(column);
}

bool CheckScoreTable(ProgramDatabase &database, const QStringList &columns, const QStringList &filled,
                     QString *error) {
    const QSqlRecord record = database.connection().record(kScoreTable);
    for (const QString &column : columns) {
        bool present = false;
        for (int i = 0; i < record.count() && !present; ++i)
            present = SameNameIgnoringAsciiCase(record.fieldName(i), column);
        if (!present) {
            *error = QStringLiteral("成绩表 CJK 中没有“%1”列：大题设置或答案文件在上次统计之后改过，"
                                    "或数据库已损坏。请重新统计。")
                         .arg(column);
            return false;
        }
    }
    if (filled.isEmpty())
        return true;
    // In SQLite `IS NULL` yields 0 or 1, so the sum counts the NULLs: three rows with one NULL
    // give 0 + 1 + 0 = 1. Over an empty table the sum is itself NULL, which reads as 0 below, so a
    // table without rows passes.
    QStringList counts;
    for (const QString &column : filled)
        counts.append(QStringLiteral("sum(%1 IS NULL)").arg(QuoteIdent(column)));
    QSqlQuery query(database.connection());
    query.setForwardOnly(true);
    if (!RunSql(query,
                QStringLiteral("SELECT %1 FROM %2").arg(counts.join(QStringLiteral(", ")), kScoreTable),
                error))
        return false;
    if (!query.next())
        return true;
    // Result columns follow the order of `filled`, so index i names the column. The first one with
    // a NULL is reported.
    for (qsizetype i = 0; i < filled.size(); ++i) {
        const qint64 empty = query.value(int(i)).toLongLong();
        if (empty > 0) {
            *error = EmptyColumnText(empty, filled.at(i));
            return false;
        }
    }
    return true;
}
