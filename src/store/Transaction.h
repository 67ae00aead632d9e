#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

// All the changes of one command, kept or dropped together. Begin takes the write lock at once
// (BEGIN IMMEDIATE), so that two programs writing the same database wait for each other instead of
// deadlocking halfway. What is not committed is rolled back when the transaction goes out of scope.
class Transaction {
public:
    // `what` names what the commit keeps, for the message when it cannot ("统计结果", "名单").
    Transaction(QSqlDatabase &db, const QString &what) : m_db(db), m_what(what) {}
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool Begin(QString *error);
    bool Commit(QString *error);
    // Rolls back at once and checks the file, so that no hot journal is left behind when the user
    // reads the message; what went wrong on the way is added to `*error`.
    void RollBack(QString *error);

private:
    QSqlDatabase &m_db;
    QString m_what;
    bool m_open = false;
};

// Runs `work` in one transaction: committed when it returns true, rolled back (and the file checked)
// before returning otherwise.
bool RunInTransaction(QSqlDatabase &db, const QString &what, const std::function<bool(QString *)> &work,
                      QString *error);

// The message for a database that another program holds locked longer than the program waits.
QString DatabaseBusyText(const QSqlDatabase &db);
