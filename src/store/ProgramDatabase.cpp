#include "store/ProgramDatabase.h"

#include "common/StringHelpers.h"
#include "store/InitDatabase.h"
#include "store/SqliteHandle.h"
#include "store/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace {

QString NextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("quillmark-%1").arg(++counter);
}

} // namespace

ProgramDatabase::ProgramDatabase(const QString &folder)
    : m_folder(EnsureTrailingSeparator(folder)), m_connectionName(NextConnectionName()),
      m_db(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName)) {}

ProgramDatabase::~ProgramDatabase() {
    disconnect();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool ProgramDatabase::startUp() {
    return InitDatabase(*this);
}

QString ProgramDatabase::databasePath() const {
    return m_folder + QStringLiteral("DB.mdb");
}

bool ProgramDatabase::connect(QString *error) {
    disconnect();
    m_db.setDatabaseName(databasePath());
    if (m_db.open()) {
        QString problem;
        if (!ConfigureConnection(m_db, &problem)) {
            if (error)
                *error = QStringLiteral("数据库文件 %1 无法打开：%2").arg(databasePath(), problem);
            m_db.close();
            return false;
        }
        // SQLite opens any file lazily; reading the schema tells whether it is a database at all.
        QSqlQuery probe(m_db);
        if (probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            probe.finish();
            return true;
        }
        if (error)
            *error = QStringLiteral("数据库文件 %1 无法打开：%2")
                         .arg(databasePath(),
                              IsBusy(m_db) ? DatabaseBusyText(m_db) : probe.lastError().databaseText());
    } else if (error) {
        *error = QStringLiteral("数据库文件 %1 无法打开：%2").arg(databasePath(), m_db.lastError().text());
    }
    m_db.close();
    return false;
}

void ProgramDatabase::disconnect() {
    if (m_db.isOpen())
        m_db.close();
}
