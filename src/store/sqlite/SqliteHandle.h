#pragma once

#include <QSqlDatabase>
#include <QString>

class QSqlError;
struct sqlite3;

// The version of the SQLite library linked in.
QString SqliteVersion();

// How long a statement waits, by default, for a lock another program holds before it gives up.
inline constexpr int kBusyTimeoutMs = 10000;

// Turns off SQLite's memory statistics, which take a global lock on every allocation; nothing reads
// them. Takes effect only before the library's first use, so it is called before the first connection.
void TurnOffMemoryStatistics();

// The SQLite handle behind an open Qt connection; null when it is not open. It may belong to another
// copy of SQLite than the one linked in: OpenSqliteConnection checks that before using it.
sqlite3 *SqliteHandleOf(const QSqlDatabase &db);

// Settings every connection on the handle gets: double-quoted names are never read as strings (an
// unknown column is an error, not a text), and a locked database is waited for.
bool ConfigureConnection(sqlite3 *handle, QString *error);

// True when a statement failed on a lock another program held too long (Qt's driver gives SQLite's
// result code as the native code).
bool IsBusyError(const QSqlError &error);

// Checks the file's structure (pragma quick_check); false with `*problem` saying what is wrong.
bool CheckDatabaseFile(const QSqlDatabase &db, QString *problem);
