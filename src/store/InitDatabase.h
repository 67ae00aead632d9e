#pragma once

#include <QByteArray>
#include <QString>

class SqlConnection;

// The bytes of an empty database, written out as DB.mdb when the file is missing.
QByteArray EmptyDatabaseImage();

// Writes the empty image as `path`; a file that exists by then, even one another program creates at the
// same moment, is never touched. `*error` names the file on failure.
bool WriteEmptyDatabase(const QString &path, QString *error);

// Ensures KHSet (with its default row, from the left and kDefaultExamNumberWidth wide, when it has to be
// created) and XMK, the tables every start needs; on failure `*error` is the SQL error box text.
bool EnsureStartTables(SqlConnection &sql, QString *error);
