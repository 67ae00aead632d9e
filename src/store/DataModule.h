#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <memory>

// The data module: the connection to DB.mdb in the program folder and the command that executes
// statements returning no rows. Each instance has a connection of its own.
class TDM {
public:
    explicit TDM(const QString &folder);
    ~TDM();
    TDM(const TDM &) = delete;
    TDM &operator=(const TDM &) = delete;

    // Writes DB.mdb when missing, connects and ensures the tables every start needs.
    bool DataModuleCreate();

    const QString &folder() const { return m_folder; }
    QString databasePath() const;

    QSqlDatabase &ADOcon() { return m_db; }
    QSqlQuery &ADOC() { return *m_command; }
    bool isConnected() const { return m_db.isOpen(); }

    // Opens the connection to the database file; `*error` names the file on failure.
    bool Connect(QString *error);
    void Disconnect();

private:
    QString m_folder;
    QString m_connectionName;
    QSqlDatabase m_db;
    std::unique_ptr<QSqlQuery> m_command;
};
