#pragma once

#include "store/SqlConnection.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

inline const QString kDatabaseFileName = QStringLiteral("DB.mdb");

// The version of the SQLite library the program runs with.
QString SqliteLibraryVersion();

// The program's database: DB.mdb in the program folder and one connection to it. Each instance has a
// connection of its own.
class ProgramDatabase {
public:
    explicit ProgramDatabase(const QString &folder);
    ~ProgramDatabase();
    ProgramDatabase(const ProgramDatabase &) = delete;
    ProgramDatabase &operator=(const ProgramDatabase &) = delete;

    // The step of the start-up that failed: the file is told in the error box, the tables in the SQL
    // error box.
    enum class StartUpStep { DatabaseFile, StartTables };

    // Writes DB.mdb when missing, connects and ensures the tables every start needs. False when anything
    // failed, with `*error` naming the file or giving the SQL error box text, and `*failedStep` (when
    // given) saying which.
    bool startUp(QString *error, StartUpStep *failedStep = nullptr);

    const QString &folder() const { return m_folder; }
    QString databasePath() const;
    // The database file and the files its engine keeps beside it while it works.
    QStringList databaseFiles() const;

    QSqlDatabase &connection() { return m_db; }
    // The store's interface to the connection; statements fail while it is not open.
    SqlConnection &sql() { return *m_sql; }
    bool isConnected() const { return m_db.isOpen(); }
    // Whether the connection goes through Qt's driver instead of SQLite's own handle.
    bool isThroughQt() const { return m_throughQt; }
    // Why it does, for the user; empty when it does not or when the user asked for it.
    const QString &sqlWarning() const { return m_sqlWarning; }

    // Opens the connection to the database file; `*error` names the file on failure.
    bool connect(QString *error);
    void disconnect();

private:
    QString m_folder;
    QString m_connectionName;
    QSqlDatabase m_db;
    std::unique_ptr<SqlConnection> m_sql;
    bool m_throughQt = false;
    QString m_sqlWarning;
};
