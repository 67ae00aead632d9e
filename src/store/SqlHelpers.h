#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

class QSqlError;

// A name as SQL quotes it: in double quotes, an embedded quote doubled. Every name that comes from data
// is quoted, so data never becomes SQL text.
QString QuoteIdent(const QString &name);

// The text of the SQL error box: the failing statement and the engine's message.
QString SqlErrorText(const QString &sql, const QSqlError &error);
QString SqlErrorText(const QString &sql, const QString &message);

// Runs `sql` on `query`; on failure `*error` gets the SQL error box text. Nothing is shown: the callers
// tell the user.
bool RunSql(QSqlQuery &query, const QString &sql, QString *error);

// Deletes the rows of `table` that meet `condition` (every row when it is blank), as RunSql.
bool DeleteRows(QSqlQuery &command, const QString &table, const QString &condition, QString *error);
