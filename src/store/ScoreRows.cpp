#include "store/ScoreRows.h"

#include "store/ProgramDatabase.h"
#include "store/SqlHelpers.h"
#include "store/Tables.h"
#include "store/sqlite/Dialect.h"
#include "store/sqlite/SqliteStatement.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

QString ScoreInsertSql(const std::vector<QuestionGroup> &groups, int questionCount) {
    QStringList quoted;
    for (const QString &column : ScoreTableLayout(GroupNames(groups), questionCount).columnNames()) {
        if (column != kIdColumn && column != kCandidateNameColumn)
            quoted.append(QuoteIdent(column));
    }
    const QStringList parameters(quoted.size(), QStringLiteral("?"));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(kScoreTable, quoted.join(QLatin1Char(',')), parameters.join(QLatin1Char(',')));
}

ScoreRowWriter::ScoreRowWriter() = default;
ScoreRowWriter::~ScoreRowWriter() = default;

bool ScoreRowWriter::prepare(ProgramDatabase &dm, const std::vector<QuestionGroup> &groups, int questionCount,
                             QString *error) {
    m_insert = std::make_unique<SqliteStatement>();
    return m_insert->Prepare(dm.connection(), ScoreInsertSql(groups, questionCount), error);
}

bool ScoreRowWriter::write(const CardScoreRow &row, QString *error) {
    // In the order of ScoreInsertSql.
    int at = 1;
    m_insert->BindText(at++, row.paperType);
    m_insert->BindText(at++, row.examNumber);
    m_insert->BindDouble(at++, row.total);
    for (const double score : row.groupScores)
        m_insert->BindDouble(at++, score);
    m_insert->BindInt(at++, row.rank);
    m_insert->BindText(at++, row.answers);
    for (const std::string_view value : row.questionColumns)
        m_insert->BindText(at++, value);
    return m_insert->Execute(error);
}

qint64 ScoreRowWriter::lastId() const {
    return m_insert->LastInsertRowId();
}

bool AppendAverageRow(ProgramDatabase &dm, const std::vector<QuestionGroup> &groups, double *average,
                      QString *error) {
    // SQLite's own round(avg()) gives the figures the reports have always shown.
    QStringList means = {QStringLiteral("round(avg(%1), 2)").arg(kTotalColumn)};
    QStringList columns = {kCandidateNameColumn, kTotalColumn};
    for (const QuestionGroup &group : groups) {
        means.append(QStringLiteral("round(avg(%1), 2)").arg(QuoteIdent(group.name)));
        columns.append(QuoteIdent(group.name));
    }
    const QString select =
        QStringLiteral("SELECT %1 FROM %2").arg(means.join(QStringLiteral(", ")), kScoreTable);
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
    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(kScoreTable, columns.join(QLatin1Char(',')), parameters.join(QLatin1Char(',')));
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

bool ForEachStoredAnswer(ProgramDatabase &dm, const std::function<void(std::string_view answers)> &take,
                         QString *error) {
    SqliteStatement query;
    if (!query.Prepare(dm.connection(),
                       QStringLiteral("SELECT %1 AS DA FROM %2").arg(kAnswersColumn, kScoreTable), error))
        return false;
    QString stepError;
    while (query.Step(&stepError))
        take(query.ColumnText(0));
    query.Reset();
    if (!stepError.isEmpty()) {
        *error = stepError;
        return false;
    }
    return true;
}
