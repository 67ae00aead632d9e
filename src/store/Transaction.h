#pragma once

#include <QSqlDatabase>
#include <QString>

// All the changes of one command, kept or dropped together: what is not committed is rolled back
// when the transaction goes out of scope.
class Transaction {
public:
    // `what` names what the commit keeps, for the message when it cannot ("统计结果", "名单").
    Transaction(QSqlDatabase &db, const QString &what) : m_db(db), m_what(what) {}
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool Begin(QString *error);
    bool Commit(QString *error);

private:
    QSqlDatabase &m_db;
    QString m_what;
    bool m_open = false;
};
