/*
 * Owns one named Qt connection to the database file and the store's interface on top of it.
 * Construction only registers the connection; startUp then writes a missing file, connects and
 * ensures the tables, in that order. While disconnected, m_sql holds a plain wrapper instead of
 * null, so sql() can still be called. Connecting and disconnecting replace that object, so a
 * reference taken from sql() must not be kept across them.
 */
#include "store/ProgramDatabase.h"

#include "common/StringHelpers.h"
#include "store/InitDatabase.h"
#include "store/sqlite/SqliteConnection.h"
#include "store/sqlite/SqliteHandle.h"

#include <QFileInfo>
#include <QSqlError>

#include <atomic>

namespace {

// Qt keys connections by name, and adding a name already in use replaces the earlier connection;
// hence quillmark-1, quillmark-2 and so on.
QString NextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("quillmark-%1").arg(++counter);
}

} // namespace

QString SqliteLibraryVersion() {
    return SqliteVersion();
}

ProgramDatabase::ProgramDatabase(const QString &folder)
    : m_folder(EnsureTrailingSeparator(folder)), m_connectionName(NextConnectionName()),
      m_db(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName)),
      m_sql(std::make_unique<SqliteConnection>(m_db)) {
    TurnOffMemoryStatistics();
}

ProgramDatabase::~ProgramDatabase() {
    // The order matters: removeDatabase expects no statement or QSqlDatabase object to be using
    // the connection any more.
    disconnect();
    m_sql.reset();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool ProgramDatabase::startUp(QString *error, StartUpStep *failedStep) {
    const QString path = databasePath();
    if ((!QFileInfo::exists(path) && !WriteEmptyDatabase(path, error)) || !connect(error)) {
        if (failedStep)
            *failedStep = StartUpStep::DatabaseFile;
        return false;
    }
    if (!EnsureStartTables(*m_sql, error)) {
        if (failedStep)
            *failedStep = StartUpStep::StartTables;
        return false;
    }
    return true;
}

QString ProgramDatabase::databasePath() const {
    return m_folder + kDatabaseFileName;
}

QStringList ProgramDatabase::databaseFiles() const {
    return QStringList(databasePath()) + SqliteCompanionFiles(databasePath());
}

bool ProgramDatabase::connect(QString *error) {
    disconnect();
    m_db.setDatabaseName(databasePath());
    if (m_db.open()) {
        QString problem;
        SqlitePath path;
        std::unique_ptr<SqlConnection> sql = OpenSqliteConnection(m_db, &path, &problem);
        // Recorded before the null check, so both also describe an attempt that failed.
        m_throughQt = path.throughQt;
        m_sqlWarning = path.warning;
        if (!sql) {
            if (error)
                *error = QStringLiteral("数据库文件 %1 无法打开：%2").arg(databasePath(), problem);
            m_db.close();
            return false;
        }
        m_sql = std::move(sql);
        QString reason;
        // Opening proves little, because SQLite reads the file only on first access; a file that
        // is no database shows up here.
        if (m_sql->readsAsDatabase(&reason))
            return true;
        if (error)
            *error = QStringLiteral("数据库文件 %1 无法打开：%2").arg(databasePath(), reason);
    } else if (error) {
        *error = QStringLiteral("数据库文件 %1 无法打开：%2").arg(databasePath(), m_db.lastError().text());
    }
    disconnect();
    return false;
}

void ProgramDatabase::disconnect() {
    // Statements on the handle end before the connection closes.
    m_sql = std::make_unique<SqliteConnection>(m_db);
    if (m_db.isOpen())
        m_db.close();
}
