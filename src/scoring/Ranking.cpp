#include "scoring/Ranking.h"

#include "store/SqlHelpers.h"
#include "store/ProgramDatabase.h"
#include "store/sqlite/Dialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <functional>

std::vector<int> CompetitionRanks(const std::vector<double> &totals) {
    // A card's rank is one more than the number of cards with a strictly higher total.
    std::vector<double> descending = totals;
    std::sort(descending.begin(), descending.end(), std::greater<double>());
    std::vector<int> ranks;
    ranks.reserve(totals.size());
    for (const double total : totals) {
        const auto higher =
            std::lower_bound(descending.begin(), descending.end(), total, std::greater<double>());
        ranks.push_back(int(higher - descending.begin()) + 1);
    }
    return ranks;
}

bool AppendAverageRow(ProgramDatabase &dm, const std::vector<QuestionGroup> &groups, double *average,
                      QString *error) {
    QStringList means = {QStringLiteral("round(avg(成绩), 2)")};
    QStringList columns = {QStringLiteral("姓名"), QStringLiteral("成绩")};
    for (const QuestionGroup &group : groups) {
        means.append(QStringLiteral("round(avg(%1), 2)").arg(QuoteIdent(group.Name)));
        columns.append(QuoteIdent(group.Name));
    }
    const QString select = QStringLiteral("SELECT %1 FROM CJK").arg(means.join(QStringLiteral(", ")));
    QSqlQuery query(dm.connection());
    if (!RunSql(query, select, error))
        return false;
    if (!query.next()) {
        *error = SqlErrorText(select, query.lastError());
        return false;
    }
    QList<double> values;
    for (int i = 0; i < means.size(); ++i)
        values.append(query.value(i).toDouble()); // a NULL mean (no cards) reads as 0
    query.finish();

    QStringList parameters(columns.size(), QStringLiteral("?"));
    const QString insert = QStringLiteral("INSERT INTO CJK (%1) VALUES (%2)")
                               .arg(columns.join(QLatin1Char(',')), parameters.join(QLatin1Char(',')));
    if (!query.prepare(insert)) {
        *error = SqlErrorText(insert, query.lastError());
        return false;
    }
    query.bindValue(0, QStringLiteral("平均分"));
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i + 1, values.at(i));
    if (!query.exec()) {
        *error = SqlErrorText(insert, query.lastError());
        return false;
    }
    if (average)
        *average = values.first();
    return true;
}
