#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What SQLite's own catalog (sqlite_master) says about the file.

// The names of the user tables and views, in the order they were created (no system tables).
QStringList UserTableNames(const QSqlDatabase &db);

// The columns of `table` in their order, by the names the table was created with (a result's column names
// come through Qt's driver without their double quotes); empty when there is no such table.
QStringList TableColumnNames(const QSqlDatabase &db, const QString &table);
// True when the database has a user table or view of that name (ASCII letters compared without case).
bool TableExists(const QSqlDatabase &db, const QString &name);

// SQLite opens any file lazily; reading the catalog tells whether it is a database at all. On failure
// `*error` is the engine's message, or says who holds the file locked.
bool ReadsAsDatabase(const QSqlDatabase &db, QString *error);

// What changes when a table is dropped and made again or given new IDs: its first page in the file and
// the largest ID it ever gave (AUTOINCREMENT), as text; empty when the table is missing.
QString TableIdentity(const QSqlDatabase &db, const QString &name);
