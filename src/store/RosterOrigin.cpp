/*
 * Keeps the roster's file path in a table of its own: saving replaces whatever it held in one
 * transaction, and loading hands back the last text found there.
 */
#include "store/RosterOrigin.h"

#include "store/ProgramDatabase.h"
#include "store/SqlHelpers.h"
#include "store/TableRows.h"
#include "store/Tables.h"
#include "store/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

bool SaveRosterOrigin(ProgramDatabase &database, const QString &path, QString *error) {
    const TableLayout layout = RosterOriginTableLayout();
    return RunInTransaction(
        database.sql(), QStringLiteral("名单来源"),
        [&](QString *failure) {
            QSqlQuery command(database.connection());
            if (!RunSql(command, database.sql().createTableSql(layout, true), failure) ||
                !DeleteRows(command, layout.name, QString(), failure))
                return false;
            const QString sql =
                QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(layout.name, QuoteIdent(kFileColumn));
            // The path is bound, so a quote in a file name cannot break the statement. A failed
            // prepare and a failed exec both fall through to the same error text, and returning
            // false undoes the deletion as well.
            if (command.prepare(sql)) {
                command.addBindValue(path);
                if (command.exec())
                    return true;
            }
            *failure = SqlErrorText(sql, command.lastError());
            return false;
        },
        error);
}

bool LoadRosterOrigin(ProgramDatabase &database, QString *path, QString *error) {
    return LoadLastText(database, kRosterOriginTable, kFileColumn, path, error);
}
