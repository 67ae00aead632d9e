#include "store/ResultReads.h"

#include "store/ProgramDatabase.h"
#include "store/SqlHelpers.h"
#include "store/Tables.h"
#include "store/sqlite/Catalog.h"
#include "store/sqlite/Dialect.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString ResultRowsSql(ResultRows which) {
    switch (which) {
    case ResultRows::ScoreReport:
        return QStringLiteral("Select * from %1 order by %2").arg(kScoreTable, kExamNumberColumn);
    case ResultRows::ItemRatesReport:
        return ItemStatsReportSql();
    case ResultRows::WrongCountsReport:
        return WrongCountReportSql();
    case ResultRows::ItemRatesExport:
        return QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(kItemStatsTable, kQuestionNumberColumn);
    case ResultRows::WrongCountsExport:
        return QStringLiteral("SELECT %2, %3 FROM %1 ORDER BY %2")
            .arg(kItemStatsTable, kQuestionNumberColumn, kWrongCountColumn);
    }
    return {};
}

QStringList FixedExportColumns() {
    return {kExamNumberColumn, kCandidateNameColumn, kTotalColumn, kRankColumn};
}

QString ScoreExportSql(const QStringList &groupNames, int questionCount) {
    QStringList fields = FixedExportColumns();
    for (const QString &name : groupNames)
        fields.append(QuoteIdent(name));
    for (int q = 1; q <= questionCount; ++q)
        fields.append(QuestionColumn(q));
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
        .arg(fields.join(QStringLiteral(", ")), kScoreTable, kExamNumberColumn);
}

} // namespace

RowCursor::RowCursor() = default;
RowCursor::~RowCursor() = default;

QStringList RowCursor::columnNames() const {
    QStringList names;
    const QSqlRecord record = m_query->record();
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i));
    return names;
}

QMetaType RowCursor::columnType(int column) const {
    return m_query->record().field(column).metaType();
}

bool RowCursor::next() {
    return m_query->next();
}

QVariant RowCursor::value(int column) const {
    return m_query->value(column);
}

bool RowCursor::open(ProgramDatabase &dm, const QString &sql, QString *error) {
    m_query = std::make_unique<QSqlQuery>(dm.connection());
    m_query->setForwardOnly(true);
    return RunSql(*m_query, sql, error);
}

bool OpenResultRows(ProgramDatabase &dm, ResultRows which, RowCursor *rows, QString *error) {
    return rows->open(dm, ResultRowsSql(which), error);
}

QStringList ScoreExportColumns(const QStringList &groupNames, int questionCount) {
    QStringList columns = FixedExportColumns() + groupNames;
    for (int q = 1; q <= questionCount; ++q)
        columns.append(QuestionColumn(q));
    return columns;
}

bool OpenScoreExport(ProgramDatabase &dm, const QStringList &groupNames, int questionCount, RowCursor *rows,
                     QString *error) {
    return rows->open(dm, ScoreExportSql(groupNames, questionCount), error);
}

bool HasScoreTable(ProgramDatabase &dm) {
    return TableExists(dm.connection(), kScoreTable);
}
