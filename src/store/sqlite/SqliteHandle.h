#pragma once

#include <QSqlDatabase>
#include <QString>

struct sqlite3;

// The version of the SQLite library linked in.
QString SqliteVersion();

// How long a statement waits, by default, for a lock another program holds before it gives up.
inline constexpr int kBusyTimeoutMs = 10000;

// Turns off SQLite's memory statistics, which take a global lock on every allocation; nothing reads
// them. Takes effect only before the library's first use, so it is called before the first connection.
void TurnOffMemoryStatistics();

// The SQLite handle behind an open Qt connection; null when it is not open.
sqlite3 *SqliteHandleOf(const QSqlDatabase &db);

// Settings every connection gets: double-quoted names are never read as strings (an unknown column is
// an error, not a text), and a locked database is waited for.
bool ConfigureConnection(const QSqlDatabase &db, QString *error);

// Sets how long statements on the open connection wait for a lock.
void SetBusyTimeout(const QSqlDatabase &db, int milliseconds);

// True when the connection can only read the database (the file or its folder is read-only).
bool IsReadOnly(const QSqlDatabase &db);

// True when the last failure on the connection was a lock another program held too long.
bool IsBusy(const QSqlDatabase &db);

// The message for a database that another program holds locked longer than the program waits.
QString DatabaseBusyText(const QSqlDatabase &db);

// Rolls back the open transaction at once; SQLite may have rolled back by itself after an I/O error,
// and then there is nothing left to undo. False with the engine's message when the rollback failed.
bool RollBackNow(const QSqlDatabase &db, QString *message);

// Checks the file's structure (pragma quick_check); false with `*problem` saying what is wrong.
bool CheckDatabaseFile(const QSqlDatabase &db, QString *problem);
