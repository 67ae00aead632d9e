/*
 * Builds the queries behind the reports and exports and opens them as forward cursors. RowCursor
 * hands out Qt variants from a QSqlQuery, while CellCursor hands out typed cells from the store's
 * own statement interface. The column names are built apart from the SQL, so both must list the
 * same columns in the same order. A cursor has to be opened before anything else is asked of it,
 * since its query or statement is created only then.
 */
#include "store/ResultReads.h"

#include "store/ProgramDatabase.h"
#include "store/SqlHelpers.h"
#include "store/Tables.h"
#include "store/SqlConnection.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString ResultRowsSql(ResultRows which) {
    // There is no default label, so compilers that check enum switches can warn when a new value
    // is not handled here.
    switch (which) {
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

// The names of the columns ResultRowsSql selects, as the table has them: a result's names through Qt's driver
// lose their quote characters.
QStringList ResultRowsColumns(ProgramDatabase &database, ResultRows which) {
    switch (which) {
    case ResultRows::ItemRatesReport:
    case ResultRows::ItemRatesExport:
        // SELECT * in the export follows the table's own column order, so the names are taken from
        // the table and not from a fixed list.
        return database.sql().columnNames(kItemStatsTable);
    case ResultRows::WrongCountsReport:
    case ResultRows::WrongCountsExport:
        return {kQuestionNumberColumn, kWrongCountColumn};
    }
    return {};
}

// These four lead both the score query and its list of names. Group columns therefore start at
// index 4, and with two groups question 1 is at index 6.
QStringList FixedExportColumns() {
    return {kExamNumberColumn, kCandidateNameColumn, kTotalColumn, kRankColumn};
}

QString ScoreExportSql(const QStringList &groupNames, int questionCount) {
    // Group names come from the caller and are quoted as identifiers, while the fixed and question
    // columns are inserted as they stand. A question count of 0 adds no question columns.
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

QMetaType RowCursor::columnType(int column) const {
    return m_query->record().field(column).metaType();
}

bool RowCursor::next() {
    return m_query->next();
}

QVariant RowCursor::value(int column) const {
    return m_query->value(column);
}

bool RowCursor::open(ProgramDatabase &database, const QString &sql, const QStringList &columns,
                     QString *error) {
    m_columns = columns;
    m_query = std::make_unique<QSqlQuery>(database.connection());
    // Has to be set before the query runs; rows can then be visited only once and in order, which
    // is all that next needs.
    m_query->setForwardOnly(true);
    return RunSql(*m_query, sql, error);
}

CellCursor::CellCursor() = default;
CellCursor::~CellCursor() = default;

int CellCursor::columnCount() const {
    return m_statement->columnCount();
}

bool CellCursor::next(QString *error) {
    return m_statement->step(error);
}

TableCell CellCursor::cell(int column) const {
    TableCell cell;
    // A null leaves the cell in its default state. The integer and real kinds each fill their own
    // member, so a reader must look at `kind` before it takes a value.
    switch (m_statement->columnType(column)) {
    case SqlValueType::Null:
        break;
    case SqlValueType::Integer:
        cell.kind = TableCell::Kind::Integer;
        cell.integer = m_statement->columnInt(column);
        break;
    case SqlValueType::Float:
        cell.kind = TableCell::Kind::Real;
        cell.real = m_statement->columnDouble(column);
        break;
    // Takes in text and whatever other type is left, blobs included, all read through columnText.
    default:
        cell.kind = TableCell::Kind::Text;
        cell.text = m_statement->columnText(column);
    }
    return cell;
}

bool CellCursor::open(ProgramDatabase &database, const QString &sql, const QStringList &columns,
                      QString *error) {
    m_columns = columns;
    return PrepareStatement(database.sql(), &m_statement, sql, error);
}

bool openResultCells(ProgramDatabase &database, ResultRows which, CellCursor *rows, QString *error) {
    return rows->open(database, ResultRowsSql(which), ResultRowsColumns(database, which), error);
}

bool openScoreCells(ProgramDatabase &database, const QStringList &groupNames, int questionCount,
                    CellCursor *rows, QString *error) {
    return rows->open(database, ScoreExportSql(groupNames, questionCount),
                      ScoreExportColumns(groupNames, questionCount), error);
}

bool openResultRows(ProgramDatabase &database, ResultRows which, RowCursor *rows, QString *error) {
    return rows->open(database, ResultRowsSql(which), ResultRowsColumns(database, which), error);
}

// Follows the order of ScoreExportSql but leaves the group names unquoted, since these are names
// and not SQL. With two groups and three questions both give 4 + 2 + 3 = 9 columns, and a change
// to one function needs the same change in the other.
QStringList ScoreExportColumns(const QStringList &groupNames, int questionCount) {
    QStringList columns = FixedExportColumns() + groupNames;
    for (int q = 1; q <= questionCount; ++q)
        columns.append(QuestionColumn(q));
    return columns;
}

// Accepts 32-bit and 64-bit integers, signed or unsigned, and double; other types, such as text
// and bool, give false.
bool IsNumberColumn(QMetaType type) {
    const int id = type.id();
    return id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::Double ||
           id == QMetaType::UInt || id == QMetaType::ULongLong;
}

bool HasScoreTable(ProgramDatabase &database) {
    // Tests only that the table exists; it may still hold no rows.
    return database.sql().tableExists(kScoreTable);
}
