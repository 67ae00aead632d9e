#include "store/PlannedReads.h"

#include "store/ProgramDatabase.h"
#include "store/sqlite/SqliteHandle.h"
#include "store/sqlite/SqliteStatement.h"

#include <sqlite3.h>

namespace {

bool DataVersion(SqliteStatement &version, qint64 *value, QString *error) {
    const bool row = version.Step(error);
    if (row)
        *value = version.ColumnInt(0);
    version.Reset();
    return row;
}

} // namespace

PlannedReads::PlannedReads() = default;
PlannedReads::~PlannedReads() = default;

bool PlannedReads::open(ProgramDatabase &database, const QString &changedText, QString *error) {
    m_database = &database;
    m_changedText = changedText;
    m_version = std::make_unique<SqliteStatement>();
    m_begin = std::make_unique<SqliteStatement>();
    m_end = std::make_unique<SqliteStatement>();
    return m_version->Prepare(database.connection(), QStringLiteral("PRAGMA data_version"), error) &&
           DataVersion(*m_version, &m_dataVersion, error) &&
           m_begin->Prepare(database.connection(), QStringLiteral("BEGIN"), error) &&
           m_end->Prepare(database.connection(), QStringLiteral("COMMIT"), error);
}

bool PlannedReads::run(const std::function<bool(QString *error)> &reads, QString *error) const {
    // A page's rows under one read lock, not one for each row.
    const bool ownTransaction = sqlite3_get_autocommit(SqliteHandleOf(m_database->connection())) != 0;
    if (ownTransaction && !m_begin->Execute(error))
        return false;
    qint64 version = 0;
    bool read = DataVersion(*m_version, &version, error);
    if (read && version != m_dataVersion) {
        *error = m_changedText;
        read = false;
    }
    read = read && reads(error);
    if (ownTransaction)
        m_end->Execute(nullptr);
    return read;
}
