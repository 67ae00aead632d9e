/*
 * Fills ZdlTmp through one insert whose column list and placeholders both come from the table's
 * layout. The statement is prepared once and then executed for each row, with values bound by
 * position, so the binding order must follow the layout's column order.
 */
#include "store/ItemStatsRows.h"

#include "store/ProgramDatabase.h"
#include "store/SqlHelpers.h"
#include "store/Tables.h"

#include <QSqlError>
#include <QSqlQuery>

QString ItemStatsInsertSql() {
    const TableLayout layout = ItemStatsTableLayout();
    QStringList quoted;
    for (const QString &column : layout.columnNames())
        quoted.append(QuoteIdent(column));
    const QStringList parameters(quoted.size(), QStringLiteral("?"));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(layout.name, quoted.join(QLatin1Char(',')), parameters.join(QLatin1Char(',')));
}

bool WriteItemStatsRows(ProgramDatabase &database, const std::vector<ItemStatsRow> &rows, QString *error) {
    const QString sql = ItemStatsInsertSql();
    QSqlQuery insert(database.connection());
    if (!insert.prepare(sql)) {
        *error = SqlErrorText(sql, insert.lastError());
        return false;
    }
    // In the layout's order.
    for (const ItemStatsRow &row : rows) {
        // Qt counts positions from 0: the five fixed values take 0 to 4, then option i puts its
        // count at 5 + 2i and its rate at 6 + 2i.
        int at = 0;
        insert.bindValue(at++, row.paperType);
        insert.bindValue(at++, row.number);
        insert.bindValue(at++, row.answer);
        insert.bindValue(at++, row.correctRate);
        insert.bindValue(at++, row.wrongCount);
        for (size_t option = 0; option < row.optionCounts.size(); ++option) {
            insert.bindValue(at++, row.optionCounts[option]);
            insert.bindValue(at++, row.optionRates[option]);
        }
        // No transaction is opened here, so rows inserted before a failing one stay unless the
        // caller rolls back.
        if (!insert.exec()) {
            *error = SqlErrorText(sql, insert.lastError());
            return false;
        }
    }
    return true;
}
