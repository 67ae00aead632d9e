#pragma once

#include "store/SqlConnection.h"

#include <QString>

#include <memory>

// SQLite behind the store's interface. This class reaches SQLite only through Qt's driver (QSqlQuery):
// the path when the SQLite library the program links is not the one Qt's driver uses. Its statements
// are SQLite's dialect; the handle's own path below overrides what the handle does faster or better.
class SqliteConnection : public SqlConnection {
public:
    explicit SqliteConnection(const QSqlDatabase &db) : SqlConnection(db) {}

    std::unique_ptr<SqlStatement> prepare(const QString &sql, QString *error) override;

    bool begin(TransactionMode mode, QSqlError *failure) override;
    bool commit(QSqlError *failure) override;
    bool rollBack(QString *error) override;
    bool inTransaction() const override { return m_inTransaction; }

    QStringList userTableNames() override;
    QStringList columnNames(const QString &table) override;
    QString tableIdentity(const QString &name) override;
    bool readsAsDatabase(QString *reason) override;
    bool checkFile(QString *problem) override;

    QString createTableSql(const TableLayout &layout, bool ifMissing = false) const override;
    QString insertionOrder() const override;

    bool changeVersion(qint64 *version, QString *error) override;

    bool setLengthChecks(bool enforced, QString *error) override;
    qsizetype textLength(std::string_view utf8) const override;
    QString lengthCheckFailure(const QString &column, int most) const override;

    bool isReadOnly() const override;
    bool isBusy(const QSqlError &failure) const override;
    void setBusyTimeout(int milliseconds) override;

protected:
    bool m_inTransaction = false;

private:
    std::unique_ptr<SqlStatement> m_version;
};

// SQLite's files beside the database while it works (rollback journal, write-ahead log and its index).
QStringList SqliteCompanionFiles(const QString &databasePath);

// Which way a connection reaches SQLite, and what the user is told about it.
struct SqlitePath {
    // Through Qt's driver rather than SQLite's own handle.
    bool throughQt = false;
    // Why the handle could not be used; empty on the handle and when the user asked for the path
    // through Qt.
    QString warning;
};

// The connection for an open Qt SQLite connection: on the handle when the SQLite library the program
// calls is the one Qt's driver uses (same version, same library state, the handle on the same file),
// otherwise through Qt with `path->warning` saying why. Setting the environment variable
// QUILLMARK_NO_SQLITE_HANDLE forces the path through Qt, without a warning. Null on failure, with
// `*error` the engine's message.
std::unique_ptr<SqlConnection> OpenSqliteConnection(QSqlDatabase &db, SqlitePath *path, QString *error);
