#include "store/RosterTable.h"

#include "store/ClassTables.h"
#include "store/ProgramDatabase.h"
#include "store/SqlHelpers.h"
#include "store/Tables.h"
#include "store/Transaction.h"
#include "store/sqlite/Dialect.h"
#include "store/sqlite/SqliteStatement.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

std::string_view View(const QByteArray &bytes) {
    return std::string_view(bytes.isNull() ? "" : bytes.constData(), size_t(bytes.size()));
}

bool WriteRoster(ProgramDatabase &dm, const RosterRowSource &source, int *count, QString *error) {
    QSqlQuery command(dm.connection());
    SqliteStatement insert;
    SqliteStatement classInsert;
    if (!RunSql(command, QStringLiteral("delete from %1").arg(kRosterTable), error) ||
        !insert.Prepare(dm.connection(),
                        QStringLiteral("insert into %1 (%2, %3) values (?, ?)")
                            .arg(kRosterTable, kExamNumberColumn, kCandidateNameColumn),
                        error) ||
        !StartRosterClasses(dm, &classInsert, error))
        return false;
    const auto take = [&](const RosterRow &row, QString *failure) {
        const QByteArray number = row.examNo.toUtf8();
        const QByteArray name = row.name.toUtf8();
        insert.BindText(1, View(number));
        insert.BindText(2, View(name));
        QString reason;
        if (!insert.Execute(&reason)) {
            *failure = QStringLiteral("第 %1 行不能写入名单。\r\n").arg(row.sheetRow) + reason;
            return false;
        }
        return AddRosterClass(classInsert, row, failure);
    };
    if (!source(take, error))
        return false;

    const QString countSql = QStringLiteral("select count(*) from %1").arg(kRosterTable);
    QSqlQuery counter(dm.connection());
    if (!RunSql(counter, countSql, error))
        return false;
    if (!counter.next()) {
        *error = SqlErrorText(countSql, counter.lastError());
        return false;
    }
    *count = counter.value(0).toInt();
    return true;
}

} // namespace

bool CopyRosterNames(ProgramDatabase &dm, NameMatch *match, QString *error) {
    return RunInTransaction(
        dm.connection(), QStringLiteral("成绩表中的姓名"),
        [&](QString *failure) {
            QSqlQuery query(dm.connection());
            query.setForwardOnly(true);
            const QString rosterCount = QStringLiteral("SELECT count(*) FROM %1").arg(kRosterTable);
            if (!RunSql(query, rosterCount, failure))
                return false;
            match->rosterRows = query.next() ? query.value(0).toLongLong() : 0;
            query.finish();
            // Without a roster there is nothing to copy: a district's score table is not read for nothing.
            if (match->rosterRows == 0)
                return true;
            // Both counts in one pass over the score table.
            const QString count = QStringLiteral("SELECT count(%2), sum(%2 IN (SELECT %2 FROM %3)) FROM %1")
                                      .arg(kScoreTable, kExamNumberColumn, kRosterTable);
            if (!RunSql(query, NameUpdateSql(), failure) || !RunSql(query, count, failure))
                return false;
            if (query.next()) {
                match->cards = query.value(0).toLongLong();
                match->named = query.value(1).toLongLong();
            }
            query.finish();
            return true;
        },
        error);
}

bool ReplaceRosterRows(ProgramDatabase &dm, const RosterRowSource &source, int *count, QString *error) {
    int written = 0;
    if (!RunInTransaction(
            dm.connection(), QStringLiteral("名单"),
            [&](QString *failure) { return WriteRoster(dm, source, &written, failure); }, error))
        return false;
    *count = written;
    return true;
}

bool ReplaceRosterRows(ProgramDatabase &dm, const QList<RosterRow> &rows, int *count, QString *error) {
    return ReplaceRosterRows(
        dm,
        [&](const RosterRowSink &take, QString *failure) {
            for (const RosterRow &row : rows)
                if (!take(row, failure))
                    return false;
            return true;
        },
        count, error);
}
