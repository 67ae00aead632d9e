#include "store/SlipReads.h"

#include "store/ProgramDatabase.h"
#include "store/Tables.h"
#include "store/sqlite/Dialect.h"
#include "store/sqlite/SqliteStatement.h"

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

std::string_view View(const QByteArray &bytes) {
    return std::string_view(bytes.constData(), size_t(bytes.size()));
}

} // namespace

bool LoadSlipClasses(ProgramDatabase &dm, QStringList *classes, QString *error) {
    SqliteStatement query;
    if (!query.Prepare(
            dm.connection(),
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

bool CountSlipCards(ProgramDatabase &dm, const QString &className, qint64 *count, QString *error) {
    SqliteStatement query;
    if (!query.Prepare(
            dm.connection(),
            QStringLiteral("SELECT count(*) FROM %1%2").arg(SlipFrom(), SlipWhere(!className.isEmpty())),
            error))
        return false;
    const QByteArray name = className.toUtf8();
    if (!className.isEmpty())
        query.BindText(1, View(name));
    QString stepError;
    const bool found = query.Step(&stepError);
    *count = found ? query.ColumnInt(0) : 0;
    query.Reset();
    if (!stepError.isEmpty()) {
        *error = stepError;
        return false;
    }
    return true;
}

bool ForEachSlipCard(ProgramDatabase &dm, const QStringList &groupNames, const QString &className,
                     const SlipCardSink &take, QString *error) {
    QStringList columns = {
        QStringLiteral("s.") + Q(kExamNumberColumn), QStringLiteral("s.") + Q(kCandidateNameColumn),
        QStringLiteral("k.") + Q(kClassColumn),      QStringLiteral("s.") + Q(kPaperTypeColumn),
        QStringLiteral("s.") + Q(kAnswersColumn),    QStringLiteral("s.") + Q(kTotalColumn),
        QStringLiteral("k.") + Q(kClassRankColumn),  QStringLiteral("s.") + Q(kRankColumn)};
    constexpr int kFixedColumns = 8;
    for (const QString &group : groupNames)
        columns.append(QStringLiteral("s.") + Q(group));
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2 JOIN %3 AS s ON s.%4 = k.%4%5 ORDER BY c.o, k.%6, s.%7, k.%4")
            .arg(columns.join(QLatin1Char(',')), SlipFrom(), Q(kScoreTable), Q(kIdColumn),
                 SlipWhere(!className.isEmpty()), Q(kClassRankColumn), Q(kExamNumberColumn));
    SqliteStatement query;
    if (!query.Prepare(dm.connection(), sql, error))
        return false;
    const QByteArray name = className.toUtf8();
    if (!className.isEmpty())
        query.BindText(1, View(name));
    std::vector<double> groups(size_t(groupNames.size()));
    SlipCardRow card;
    card.groupScores = groups.data();
    QString stepError;
    while (query.Step(&stepError)) {
        card.examNumber = query.ColumnText(0);
        card.name = query.ColumnText(1);
        card.className = query.ColumnText(2);
        card.paperType = query.ColumnText(3);
        card.answers = query.ColumnText(4);
        card.total = query.ColumnDouble(5);
        card.classRank = query.ColumnInt(6);
        card.rank = query.ColumnInt(7);
        for (size_t g = 0; g < groups.size(); ++g)
            groups[g] = query.ColumnDouble(kFixedColumns + int(g));
        if (!take(card, error)) {
            query.Reset();
            return false;
        }
    }
    query.Reset();
    if (!stepError.isEmpty()) {
        *error = stepError;
        return false;
    }
    return true;
}
