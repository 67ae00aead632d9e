#pragma once

#include <QSqlDatabase>
#include <QString>

#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// A statement prepared once on the connection's own SQLite handle and run many times with new values.
// Binding through QSqlQuery costs several allocations per value, too many for a district's cards.
class SqliteStatement {
public:
    SqliteStatement() = default;
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // On failure `*error` is the SQL error box text for `sql`.
    bool Prepare(QSqlDatabase &db, const QString &sql, QString *error);

    // Parameters count from 1. Texts are UTF-8 and must stay valid until Step() returns.
    void BindText(int index, std::string_view utf8);
    void BindDouble(int index, double value);
    void BindInt(int index, qint64 value);
    void BindNull(int index);

    // Runs the statement once and makes it ready for the next values. For a query, true while a row
    // is there; `*error` is set only when the statement failed.
    bool Step(QString *error);
    bool Execute(QString *error);
    void Reset();

    // The rowid of the row the connection inserted last.
    qint64 LastInsertRowId() const;

    // The query's columns, from 0, and their names as the statement gives them.
    int ColumnCount() const;
    QString ColumnName(int index) const;

    // Columns of the current row of a query, from 0.
    std::string_view ColumnText(int index) const;
    bool ColumnIsNull(int index) const;
    // The type the value has in this row (SQLite types per value): SQLITE_INTEGER, SQLITE_FLOAT,
    // SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int ColumnType(int index) const;
    double ColumnDouble(int index) const;
    qint64 ColumnInt(int index) const;

private:
    QString m_sql;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};
