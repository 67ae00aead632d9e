#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>
#include <string_view>

class QSqlError;
struct TableLayout;

// The kind of one value in a row; an engine may give each value its own (SQLite does).
enum class SqlValueType { Null, Integer, Float, Text, Blob };

// A statement prepared once and run many times with new values. Every store file reads and writes
// through this and SqlConnection, so that only the engine's own folder knows the engine.
class SqlStatement {
public:
    virtual ~SqlStatement() = default;

    // Parameters count from 1. Texts are UTF-8 and must stay valid until step() or execute() returns.
    virtual void bindText(int index, std::string_view utf8) = 0;
    virtual void bindDouble(int index, double value) = 0;
    virtual void bindInt(int index, qint64 value) = 0;
    virtual void bindNull(int index) = 0;

    // For a query, true while a row is there; `*error` is set only when the statement failed. After the
    // last row, reset() makes it ready for new values.
    virtual bool step(QString *error) = 0;
    // Runs the statement once and makes it ready for the next values.
    virtual bool execute(QString *error) = 0;
    virtual void reset() = 0;

    // The ID of the row the connection inserted last.
    virtual qint64 lastInsertId() const = 0;

    // The query's columns, from 0, and their names as the engine gives them; known once a row is there.
    virtual int columnCount() const = 0;
    virtual QString columnName(int index) const = 0;

    // Columns of the current row, from 0. A text stays valid until the next step() or reset().
    virtual SqlValueType columnType(int index) const = 0;
    virtual std::string_view columnText(int index) const = 0;
    virtual double columnDouble(int index) const = 0;
    virtual qint64 columnInt(int index) const = 0;
    bool columnIsNull(int index) const { return columnType(index) == SqlValueType::Null; }
};

// One connection to the database as the store sees it: statements, transactions, the catalog, the
// dialect's DDL and the value that tells whether another program changed the database.
class SqlConnection {
public:
    explicit SqlConnection(const QSqlDatabase &db) : m_db(db) {}
    virtual ~SqlConnection() = default;
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    // The Qt connection underneath, for reads that hand QVariants on (QSqlQuery works on every driver).
    QSqlDatabase &database() { return m_db; }

    // Null on failure, with `*error` the SQL error box text for `sql`.
    virtual std::unique_ptr<SqlStatement> prepare(const QString &sql, QString *error) = 0;

    // A read transaction takes a read lock; a write transaction takes the write lock at its start, so that
    // two programs writing the same database wait for each other instead of deadlocking halfway.
    enum class TransactionMode { Read, Write };
    virtual bool begin(TransactionMode mode, QSqlError *failure) = 0;
    virtual bool commit(QSqlError *failure) = 0;
    // Rolls back the open transaction at once; true when none is open (the engine may have rolled back
    // by itself after an I/O error). False with the engine's message when the rollback failed.
    virtual bool rollBack(QString *error) = 0;
    virtual bool inTransaction() const = 0;

    // The catalog: user tables in the order they were made; names compared without ASCII case.
    virtual QStringList userTableNames() = 0;
    // The columns of `table` in their order, by their own names (a name may hold any character).
    virtual QStringList columnNames(const QString &table) = 0;
    bool tableExists(const QString &name);
    // What changes when a table is dropped and made again or given new IDs; empty when it is missing.
    virtual QString tableIdentity(const QString &name) = 0;
    // Whether the file reads as a database at all; `*reason` is the engine's message.
    virtual bool readsAsDatabase(QString *reason) = 0;
    // Checks the file's structure; false with `*problem` saying what is wrong.
    virtual bool checkFile(QString *problem) = 0;

    // The dialect: a table made from its layout, with `ifMissing` leaving an existing one alone.
    virtual QString createTableSql(const TableLayout &layout, bool ifMissing = false) const = 0;
    // The order rows were inserted in, for the tables without an ID of their own.
    virtual QString insertionOrder() const = 0;

    // A number that differs once another connection has committed a change since it was last read.
    virtual bool changeVersion(qint64 *version, QString *error) = 0;

    // The width checks of text columns, which a bulk writer may make itself (they cost a seventh of a
    // district's inserts): turned off for statements prepared until they are on again.
    virtual bool setLengthChecks(bool enforced, QString *error) = 0;
    // A text's length as the table's check counts it, and the message the check gives when it refuses.
    virtual qsizetype textLength(std::string_view utf8) const = 0;
    virtual QString lengthCheckFailure(const QString &column, int most) const = 0;

    // True when the connection can only read the database (the file or its folder is read-only).
    virtual bool isReadOnly() const = 0;
    // True when `failure` was a lock another program held too long.
    virtual bool isBusy(const QSqlError &failure) const = 0;
    // How long statements wait for a lock another program holds.
    virtual void setBusyTimeout(int milliseconds) = 0;

protected:
    QSqlDatabase m_db;
};

// The message for a database that another program holds locked longer than the program waits.
QString DatabaseBusyText(const QSqlDatabase &db);

// Prepares `sql` on `connection` into `*statement`; on failure `*error` is the SQL error box text.
bool PrepareStatement(SqlConnection &connection, std::unique_ptr<SqlStatement> *statement, const QString &sql,
                      QString *error);
