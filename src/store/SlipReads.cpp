#include "store/SlipReads.h"
#include "common/StringHelpers.h"

#include "store/PlannedReads.h"
#include "store/ProgramDatabase.h"
#include "store/Tables.h"
#include "store/sqlite/Dialect.h"
#include "store/sqlite/SqliteStatement.h"

#include <algorithm>
#include <vector>

namespace {

QString Q(const QString &name) {
    return QuoteIdent(name);
}

// KSBJ as k with c.o, the row of its class in the class table (the first of that name).
QString SlipFrom() {
    return QStringLiteral(
               "%1 AS k LEFT JOIN (SELECT %2, min(rowid) AS o FROM %3 GROUP BY %2) AS c ON c.%2 = k.%2")
        .arg(Q(kClassCardTable), Q(kClassColumn), Q(kClassStatsTable));
}

// Only one class's cards: the class is bound to the one parameter.
QString SlipWhere(bool oneClass) {
    return oneClass ? QStringLiteral(" WHERE k.%1 = ?").arg(Q(kClassColumn)) : QString();
}

} // namespace

bool LoadSlipClasses(ProgramDatabase &database, QStringList *classes, QString *error) {
    SqliteStatement query;
    if (!query.Prepare(
            database.connection(),
            QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(Q(kClassColumn), Q(kClassStatsTable)),
            error))
        return false;
    QStringList read;
    QString stepError;
    while (query.Step(&stepError)) {
        const std::string_view name = query.ColumnText(0);
        read.append(QString::fromUtf8(name.data(), qsizetype(name.size())));
    }
    query.Reset();
    if (!stepError.isEmpty()) {
        *error = stepError;
        return false;
    }
    // The analysis writes the row of all cards last.
    if (!read.isEmpty())
        read.removeLast();
    *classes = read;
    return true;
}

SlipCardRows::SlipCardRows() = default;
SlipCardRows::~SlipCardRows() = default;

std::shared_ptr<SlipCardRows> SlipCardRows::Open(ProgramDatabase &database, const QStringList &groupNames,
                                                 const QString &className, QString *error) {
    std::shared_ptr<SlipCardRows> rows(new SlipCardRows);
    rows->m_reads = std::make_unique<PlannedReads>();
    if (!rows->m_reads->open(database,
                             QStringLiteral("成绩单打开后，另一个程序改过了统计结果，成绩单未能继续生成。"
                                            "请关闭成绩单后重新生成。"),
                             error))
        return nullptr;

    // Only the IDs are ordered and kept: 8 bytes a card.
    SqliteStatement order;
    if (!order.Prepare(database.connection(),
                       QStringLiteral("SELECT k.%1 FROM %2 JOIN %3 AS s ON s.%1 = k.%1%4 ORDER BY c.o, k.%5, "
                                      "s.%6, k.%1")
                           .arg(Q(kIdColumn), SlipFrom(), Q(kScoreTable), SlipWhere(!className.isEmpty()),
                                Q(kClassRankColumn), Q(kExamNumberColumn)),
                       error))
        return nullptr;
    const QByteArray name = className.toUtf8();
    if (!className.isEmpty())
        order.BindText(1, View(name));
    QString stepError;
    while (order.Step(&stepError))
        rows->m_ids.push_back(order.ColumnInt(0));
    order.Reset();
    if (!stepError.isEmpty()) {
        *error = stepError;
        return nullptr;
    }
    rows->m_ids.shrink_to_fit();

    QStringList columns = {
        QStringLiteral("s.") + Q(kExamNumberColumn), QStringLiteral("s.") + Q(kCandidateNameColumn),
        QStringLiteral("k.") + Q(kClassColumn),      QStringLiteral("s.") + Q(kPaperTypeColumn),
        QStringLiteral("s.") + Q(kAnswersColumn),    QStringLiteral("s.") + Q(kTotalColumn),
        QStringLiteral("k.") + Q(kClassRankColumn),  QStringLiteral("s.") + Q(kRankColumn)};
    for (const QString &group : groupNames)
        columns.append(QStringLiteral("s.") + Q(group));
    rows->m_groupCount = int(groupNames.size());
    rows->m_groups.resize(size_t(groupNames.size()));
    rows->m_card = std::make_unique<SqliteStatement>();
    // KSBJ's ID is its rowid, as CJK's is: both rows are found by key.
    if (!rows->m_card->Prepare(
            database.connection(),
            QStringLiteral("SELECT %1 FROM %2 AS s, %3 AS k WHERE s.%4 = ?1 AND k.%4 = ?1")
                .arg(columns.join(QLatin1Char(',')), Q(kScoreTable), Q(kClassCardTable), Q(kIdColumn)),
            error))
        return nullptr;
    return rows;
}

bool SlipCardRows::read(qint64 first, qint64 count, const SlipCardSink &take, QString *error) const {
    return m_reads->run([&](QString *failure) { return readLocked(first, count, take, failure); }, error);
}

bool SlipCardRows::readLocked(qint64 first, qint64 count, const SlipCardSink &take, QString *error) const {
    constexpr int kFixedColumns = 8;
    SlipCardRow card;
    card.groupScores = m_groups.data();
    const qint64 end = std::min(first + count, size());
    for (qint64 i = std::max<qint64>(first, 0); i < end; ++i) {
        m_card->BindInt(1, m_ids[size_t(i)]);
        QString stepError;
        if (!m_card->Step(&stepError)) {
            m_card->Reset();
            *error =
                stepError.isEmpty()
                    ? QStringLiteral("成绩单打开后，成绩表 CJK 或 KSBJ 中的一行不见了，成绩单未能继续生成。"
                                     "请关闭成绩单后重新生成。")
                    : stepError;
            return false;
        }
        card.examNumber = m_card->ColumnText(0);
        card.name = m_card->ColumnText(1);
        card.className = m_card->ColumnText(2);
        card.paperType = m_card->ColumnText(3);
        card.answers = m_card->ColumnText(4);
        card.total = m_card->ColumnDouble(5);
        card.classRank = m_card->ColumnInt(6);
        card.rank = m_card->ColumnInt(7);
        for (int g = 0; g < m_groupCount; ++g)
            m_groups[size_t(g)] = m_card->ColumnDouble(kFixedColumns + g);
        const bool taken = take(card, error);
        m_card->Reset();
        if (!taken)
            return false;
    }
    return true;
}
