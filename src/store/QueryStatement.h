#pragma once

#include "store/SqlConnection.h"

#include <QByteArray>
#include <QSqlQuery>

#include <vector>

// A statement on Qt's QSqlQuery, which works on every driver Qt has: the store's path where the engine's
// own handle may not be used.
class QueryStatement final : public SqlStatement {
public:
    explicit QueryStatement(const QSqlDatabase &db);

    // On failure `*error` is the SQL error box text for `sql`.
    bool prepare(const QString &sql, QString *error);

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
    // Runs the statement unless it runs already; Qt knows a query's columns only then.
    bool run(QString *error) const;

    QString m_sql;
    mutable QSqlQuery m_query;
    mutable bool m_running = false;
    qint64 m_lastInsertId = 0;
    // The current row's texts as UTF-8, kept until the next row.
    mutable std::vector<QByteArray> m_texts;
};
