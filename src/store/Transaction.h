#pragma once

#include <QString>

#include <functional>

class SqlConnection;

// Runs `work` as one transaction: all its changes are kept or dropped together. The write lock is
// taken at the start, so that two programs writing the same database wait for each other instead of
// deadlocking halfway. When `work` or the commit fails, everything is rolled back through the
// connection, whatever its engine, and the file checked before this returns, so no hot journal is left
// behind while the user reads the message; `*error` says what failed. `what` names what the commit keeps
// ("统计结果", "名单").
bool RunInTransaction(SqlConnection &sql, const QString &what, const std::function<bool(QString *)> &work,
                      QString *error);

// Runs `work` under one read lock, so that everything it reads belongs to the same state of the
// database. It must write nothing: a read-only database serves as well. `*error` says what failed.
bool RunReading(SqlConnection &sql, const std::function<bool(QString *)> &work, QString *error);
