#include "store/RunInfo.h"

#include "common/StringHelpers.h"
#include "store/ProgramDatabase.h"
#include "store/SqlHelpers.h"
#include "store/TableRows.h"
#include "store/Tables.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Local time, as the teacher saw the clock; sorts and reads as SQLite's own date texts do.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace

bool SaveRunTime(ProgramDatabase &database, const QDateTime &runTime, QString *error) {
    const TableLayout layout = RunInfoTableLayout();
    QSqlQuery command(database.connection());
    if (!RunSql(command, database.sql().createTableSql(layout, true), error) ||
        !DeleteRows(command, layout.name, QString(), error))
        return false;
    const QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(layout.name, QuoteIdent(kRunTimeColumn));
    if (command.prepare(sql)) {
        command.addBindValue(runTime.toString(kTimeFormat));
        if (command.exec())
            return true;
    }
    *error = SqlErrorText(sql, command.lastError());
    return false;
}

bool LoadRunTime(ProgramDatabase &database, QDateTime *runTime, QString *error) {
    *runTime = QDateTime();
    QString text;
    if (!LoadLastText(database, kRunInfoTable, kRunTimeColumn, &text, error))
        return false;
    if (!text.isEmpty())
        *runTime = QDateTime::fromString(text, kTimeFormat);
    return true;
}

bool LoadRunFigures(ProgramDatabase &database, std::optional<StoredRunFigures> *figures, QString *error) {
    figures->reset();
    if (!database.sql().tableExists(kScoreTable))
        return true;
    // The count is SQLite's walk of the table's pages, without reading a row; the average row is the last
    // one a run appends.
    QSqlQuery query(database.connection());
    query.setForwardOnly(true);
    if (!RunSql(query,
                QStringLiteral(
                    "SELECT (SELECT count(*) FROM %1), %2 IS NULL, %3 FROM %1 ORDER BY %4 DESC LIMIT 1")
                    .arg(kScoreTable, kExamNumberColumn, kTotalColumn, kIdColumn),
                error))
        return false;
    if (!query.next() || !query.value(1).toBool())
        return true;
    StoredRunFigures found;
    found.cards = query.value(0).toLongLong() - 1;
    found.average = query.value(2).toDouble();
    // By the table's own names: Qt's driver drops the quote of a group named T"2, which would count as T2.
    const QStringList columns = database.sql().columnNames(kScoreTable);
    while (HasNameIgnoringAsciiCase(columns, QuestionColumn(found.questions + 1)))
        ++found.questions;
    *figures = found;
    return true;
}
