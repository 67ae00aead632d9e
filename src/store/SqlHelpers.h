#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

class QSqlError;

// The text of the SQL error box: the failing statement and the engine's message.
QString SqlErrorText(const QString &sql, const QSqlError &error);
QString SqlErrorText(const QString &sql, const QString &message);

// Runs `sql` on `query` without telling the user; on failure `*error` gets the SQL error box text.
bool RunSql(QSqlQuery &query, const QString &sql, QString *error);

// The helpers below report a failure in the SQL error box and return false; they never fail otherwise.
bool OpenQuery(QSqlQuery &query, const QString &sql);
bool ExecSql(QSqlQuery &command, const QString &sql);
bool DropTable(QSqlQuery &command, const QString &table);
bool DeleteRows(QSqlQuery &command, const QString &table, const QString &condition);

// Runs the query's last statement again; the caller handles a failure.
bool ReopenQuery(QSqlQuery &query);
