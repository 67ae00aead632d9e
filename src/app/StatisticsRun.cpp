#include "app/StatisticsRun.h"

#include "analysis/ItemStatsTable.h"
#include "scoring/AnswerKey.h"
#include "scoring/Groups.h"
#include "scoring/Ranking.h"
#include "store/DataModule.h"
#include "store/Schema.h"

#include <QSqlError>

namespace {

class Transaction {
public:
    explicit Transaction(QSqlDatabase &db) : m_db(db) {}
    ~Transaction() {
        if (m_open)
            m_db.rollback();
    }
    bool begin(QString *error) {
        m_open = m_db.transaction();
        if (!m_open)
            *error = QStringLiteral("无法开始数据库事务：%1").arg(m_db.lastError().text());
        return m_open;
    }
    bool commit(QString *error) {
        if (m_db.commit()) {
            m_open = false;
            return true;
        }
        *error = QStringLiteral("无法保存统计结果：%1").arg(m_db.lastError().text());
        return false;
    }

private:
    QSqlDatabase &m_db;
    bool m_open = false;
};

void Announce(const RunObserver &observer, const QString &text) {
    if (observer.status)
        observer.status(text);
}

bool Run(TDM &dm, const RunRequest &request, const RunObserver &observer, RunSummary *summary,
         QString *error) {
    const QString keyPath = dm.folder() + request.keyFile;

    Announce(observer, kStatusScoreTable);
    std::vector<Tdt> groups;
    QList<QByteArray> keyLines;
    if (!LoadGroups(dm, &groups, error) || !ReadKeyFileLines(keyPath, &keyLines, error))
        return false;
    const int questionCount = CountQuestions(keyLines);
    if (!CheckGroupNames(groups, questionCount, error) || !CreateScoreTable(dm, groups, questionCount, error))
        return false;

    Announce(observer, kStatusAnswerKeys);
    AnswerKeys keys;
    int loadedCount = 0;
    if (!LoadAnswerKeys(keyPath, &keys, &loadedCount, error))
        return false;

    Announce(observer, kStatusScoring);
    ScoreRequest scoring;
    for (const QString &card : request.cardFiles)
        scoring.cardFiles.append(dm.folder() + card);
    scoring.mode = request.mode;
    scoring.width = request.width;
    if (!BuildScores(dm, keys, groups, questionCount, scoring, observer.progress, &summary->cards, error) ||
        !AppendAverageRow(dm, groups, &summary->average, error))
        return false;

    Announce(observer, kStatusItemStats);
    if (!CreateItemStatsTable(dm, error) || !BuildItemStats(dm, keys, true, error))
        return false;
    summary->questions = questionCount;
    return true;
}

} // namespace

bool RunStatistics(TDM &dm, const RunRequest &request, const RunObserver &observer, RunSummary *summary,
                   QString *error) {
    if (!dm.isConnected()) {
        *error = QStringLiteral("数据库 %1 没有打开，无法统计。").arg(dm.databasePath());
        return false;
    }
    RunSummary result;
    Transaction transaction(dm.ADOcon());
    const bool done =
        transaction.begin(error) && Run(dm, request, observer, &result, error) && transaction.commit(error);
    Announce(observer, QString());
    if (done && summary)
        *summary = result;
    return done;
}
