/*
 * Reads the class list and the cards for the result slips. SlipCardRows::open runs one query that
 * fixes the order of the cards and keeps their IDs, and prepares a second that fetches a single
 * card by ID. Each read then walks a range of those IDs and hands the cards to a callback one by
 * one. The card statement and the group score buffer are shared by all reads of one object, so a
 * card's data must be used or copied inside the callback.
 */
#include "store/SlipReads.h"
#include "common/StringHelpers.h"

#include "store/PlannedReads.h"
#include "store/ProgramDatabase.h"
#include "store/SqlHelpers.h"
#include "store/Tables.h"
#include "store/SqlConnection.h"

#include <algorithm>
#include <vector>

namespace {

QString Q(const QString &name) {
    return QuoteIdent(name);
}

// KSBJ as k with c.o, the row of its class in the class table (the first of that name).
// `order` is the order BJTJ's rows were written in.
QString SlipFrom(const QString &order) {
    // Grouping by class leaves one row per name, so a name that occurs twice in the class table
    // doesn't double its cards. The left join keeps cards whose class has no row there; their c.o
    // is NULL.
    return QStringLiteral(
               "%1 AS k LEFT JOIN (SELECT %2, min(%4) AS o FROM %3 GROUP BY %2) AS c ON c.%2 = k.%2")
        .arg(Q(kClassCardTable), Q(kClassColumn), Q(kClassStatsTable), order);
}

// Only one class's cards: the class is bound to the one parameter.
QString SlipWhere(bool oneClass) {
    return oneClass ? QStringLiteral(" WHERE k.%1 = ?").arg(Q(kClassColumn)) : QString();
}

} // namespace

bool LoadSlipClasses(ProgramDatabase &database, QStringList *classes, QString *error) {
    std::unique_ptr<SqlStatement> query;
    if (!PrepareStatement(database.sql(), &query,
                          QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                              .arg(Q(kClassColumn), Q(kClassStatsTable), database.sql().insertionOrder()),
                          error))
        return false;
    QStringList read;
    QString stepError;
    while (query->step(&stepError)) {
        const std::string_view name = query->columnText(0);
        // The text is valid only until the next step, so it is copied into a QString at once.
        read.append(QString::fromUtf8(name.data(), qsizetype(name.size())));
    }
    query->reset();
    // step returns false both after the last row and on failure; only the error text tells them
    // apart. `*classes` is left untouched on failure.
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

std::shared_ptr<SlipCardRows> SlipCardRows::open(ProgramDatabase &database, const QStringList &groupNames,
                                                 const QString &className, QString *error) {
    // The constructor is private, so std::make_shared can't be used here.
    std::shared_ptr<SlipCardRows> rows(new SlipCardRows);
    rows->m_reads = std::make_unique<PlannedReads>();
    if (!rows->m_reads->open(database,
                             QStringLiteral("成绩单打开后，另一个程序改过了统计结果，成绩单未能继续生成。"
                                            "请关闭成绩单后重新生成。"),
                             error))
        return nullptr;

    // Only the IDs are ordered and kept: 8 bytes a card.
    std::unique_ptr<SqlStatement> order;
    // A class card without a score row drops out through the inner join. The ID comes last in the
    // order so that cards equal in everything else still have a fixed sequence.
    if (!PrepareStatement(
            database.sql(), &order,
            QStringLiteral("SELECT k.%1 FROM %2 JOIN %3 AS s ON s.%1 = k.%1%4 ORDER BY c.o, k.%5, "
                           "s.%6, k.%1")
                .arg(Q(kIdColumn), SlipFrom(database.sql().insertionOrder()), Q(kScoreTable),
                     SlipWhere(!className.isEmpty()), Q(kClassRankColumn), Q(kExamNumberColumn)),
            error))
        return nullptr;
    // Kept in a variable of its own because the bound bytes must stay valid while the statement is
    // stepped.
    const QByteArray name = className.toUtf8();
    // SlipWhere adds the parameter under the same test; without a class there is no place to bind.
    if (!className.isEmpty())
        order->bindText(1, View(name));
    QString stepError;
    while (order->step(&stepError))
        rows->m_ids.push_back(order->columnInt(0));
    order->reset();
    if (!stepError.isEmpty()) {
        *error = stepError;
        return nullptr;
    }
    rows->m_ids.shrink_to_fit();

    // readLocked fetches these by position: the seven fixed columns are 0 to 6 and the groups
    // start at 7. Change both together.
    QStringList columns = {
        QStringLiteral("s.") + Q(kExamNumberColumn), QStringLiteral("s.") + Q(kCandidateNameColumn),
        QStringLiteral("k.") + Q(kClassColumn),      QStringLiteral("s.") + Q(kAnswersColumn),
        QStringLiteral("s.") + Q(kTotalColumn),      QStringLiteral("k.") + Q(kClassRankColumn),
        QStringLiteral("s.") + Q(kRankColumn)};
    for (const QString &group : groupNames)
        columns.append(QStringLiteral("s.") + Q(group));
    rows->m_groupCount = int(groupNames.size());
    // Sized once here and not again, since readLocked gives cards a pointer into this buffer.
    rows->m_groups.resize(size_t(groupNames.size()));
    // KSBJ's ID is its key, as CJK's is: both rows are found by key.
    if (!PrepareStatement(
            database.sql(), &rows->m_card,
            QStringLiteral("SELECT %1 FROM %2 AS s, %3 AS k WHERE s.%4 = ? AND k.%4 = s.%4")
                .arg(columns.join(QLatin1Char(',')), Q(kScoreTable), Q(kClassCardTable), Q(kIdColumn)),
            error))
        return nullptr;
    return rows;
}

bool SlipCardRows::read(qint64 first, qint64 count, const SlipCardSink &take, QString *error) const {
    return m_reads->run([&](QString *failure) { return readLocked(first, count, take, failure); }, error);
}

// Runs inside PlannedReads::run. The range is clipped to the cards there are: of 10 cards, first 8
// and count 5 give cards 8 and 9. An empty range succeeds without calling `take`.
bool SlipCardRows::readLocked(qint64 first, qint64 count, const SlipCardSink &take, QString *error) const {
    constexpr int kFixedColumns = 7;
    SlipCardRow card;
    card.groupScores = m_groups.data();
    const qint64 end = std::min(first + count, size());
    for (qint64 i = std::max<qint64>(first, 0); i < end; ++i) {
        m_card->bindInt(1, m_ids[size_t(i)]);
        QString stepError;
        // No row and no error text means the card's row has gone from one of the two tables since
        // the IDs were read, which gets its own message.
        if (!m_card->step(&stepError)) {
            m_card->reset();
            *error =
                stepError.isEmpty()
                    ? QStringLiteral("成绩单打开后，成绩表 CJK 或 KSBJ 中的一行不见了，成绩单未能继续生成。"
                                     "请关闭成绩单后重新生成。")
                    : stepError;
            return false;
        }
        card.examNumber = m_card->columnText(0);
        card.name = m_card->columnText(1);
        card.className = m_card->columnText(2);
        card.answers = m_card->columnText(3);
        card.total = m_card->columnDouble(4);
        card.classRank = m_card->columnInt(5);
        card.rank = m_card->columnInt(6);
        for (int g = 0; g < m_groupCount; ++g)
            m_groups[size_t(g)] = m_card->columnDouble(kFixedColumns + g);
        // The card's texts point into the statement's current row, so the reset has to wait until
        // `take` is done, and must happen even when it asks to stop, to free the statement for the
        // next binding.
        const bool taken = take(card, error);
        m_card->reset();
        if (!taken)
            return false;
    }
    return true;
}
