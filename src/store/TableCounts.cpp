#include "store/TableCounts.h"

#include "store/ProgramDatabase.h"
#include "store/SqlHelpers.h"
#include "store/sqlite/Catalog.h"
#include "store/sqlite/Dialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

bool ForEachTableRowCount(ProgramDatabase &dm,
                          const std::function<void(const QString &table, qint64 rows)> &take,
                          QString *error) {
    QSqlQuery count(dm.connection());
    for (const QString &table : UserTableNames(dm.connection())) {
        const QString sql = QStringLiteral("SELECT count(*) FROM ") + QuoteIdent(table);
        if (!RunSql(count, sql, error))
            return false;
        if (!count.next()) {
            *error = SqlErrorText(sql, count.lastError());
            return false;
        }
        take(table, count.value(0).toLongLong());
    }
    return true;
}
