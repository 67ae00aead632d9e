#pragma once

#include "store/SqlConnection.h"

struct sqlite3;
struct sqlite3_stmt;

// A statement prepared on the connection's own SQLite handle. Binding through QSqlQuery costs several
// allocations per value, too many for a district's cards.
class SqliteStatement final : public SqlStatement {
public:
    SqliteStatement() = default;
    ~SqliteStatement() override;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // On failure `*error` is the SQL error box text for `sql`.
    bool prepare(sqlite3 *db, const QString &sql, QString *error);

    void bindText(int index, std::string_view utf8) override;
    void bindDouble(int index, double value) override;
    void bindInt(int index, qint64 value) override;
    void bindNull(int index) override;

    bool step(QString *error) override;
    bool execute(QString *error) override;
    void reset() override;

    qint64 lastInsertId() const override;

    int columnCount() const override;
    QString columnName(int index) const override;

    SqlValueType columnType(int index) const override;
    std::string_view columnText(int index) const override;
    double columnDouble(int index) const override;
    qint64 columnInt(int index) const override;

private:
    QString m_sql;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};
