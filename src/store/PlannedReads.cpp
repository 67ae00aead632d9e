/*
 * Stores the database's change version on opening and compares it with the current one before each
 * later batch of reads. Opening must come first, since run uses the database pointer it sets.
 */
#include "store/PlannedReads.h"

#include "store/ProgramDatabase.h"
#include "store/SqlHelpers.h"

#include <QSqlError>

PlannedReads::PlannedReads() = default;
PlannedReads::~PlannedReads() = default;

bool PlannedReads::open(ProgramDatabase &database, const QString &changedText, QString *error) {
    m_database = &database;
    m_changedText = changedText;
    return database.sql().changeVersion(&m_changeVersion, error);
}

bool PlannedReads::run(const std::function<bool(QString *error)> &reads, QString *error) const {
    SqlConnection &sql = m_database->sql();
    // A page's rows under one read lock, not one for each row.
    const bool ownTransaction = !sql.inTransaction();
    QSqlError failure;
    if (ownTransaction && !sql.begin(SqlConnection::TransactionMode::Read, &failure)) {
        *error = SqlErrorText(QStringLiteral("BEGIN"), failure);
        return false;
    }
    // Compared after the transaction has begun: checked earlier, a change could slip in between
    // the check and the reads.
    qint64 version = 0;
    bool read = sql.changeVersion(&version, error);
    if (read && version != m_changeVersion) {
        *error = m_changedText;
        read = false;
    }
    read = read && reads(error);
    // Ends a transaction begun here on success and refusal alike; the caller's own stays open.
    if (ownTransaction)
        sql.commit(nullptr);
    return read;
}
