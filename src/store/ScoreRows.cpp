/*
 * Stores the scored cards of a run as rows of the score table, then adds a row of means. A
 * ScoreRowWriter has to be prepared successfully before it writes, because writing uses the
 * statement and the database pointer that prepare sets. The insert's column list and the list of
 * text widths both come from ScoreTableLayout, and write binds by position, so a change to the
 * layout must be followed there too. ScoreSums gathers the same figures card by card and
 * AppendAverageRow turns them into the last row.
 */
#include "store/ScoreRows.h"

#include "store/ProgramDatabase.h"
#include "store/SqlHelpers.h"
#include "store/Tables.h"
#include "store/SqlConnection.h"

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
    // The three-argument arg() fills all places in one pass, so a percent sign and digit inside a
    // group name are left as they are.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(kScoreTable, quoted.join(QLatin1Char(',')), parameters.join(QLatin1Char(',')));
}

ScoreRowWriter::ScoreRowWriter() = default;

// The length checks are a setting of the connection, not of this writer, so they are put back
// here, after the statement made without them is gone. The database must therefore outlive the
// writer. A failure has no one to go to, hence the null error.
ScoreRowWriter::~ScoreRowWriter() {
    m_insert.reset();
    if (m_database)
        m_database->sql().setLengthChecks(true, nullptr);
}

bool ScoreRowWriter::prepare(ProgramDatabase &database, const std::vector<QuestionGroup> &groups,
                             int questionCount, QString *error) {
    const TableLayout layout = ScoreTableLayout(GroupNames(groups), questionCount);
    m_textColumns.clear();
    for (const ColumnDef &column : layout.columns) {
        // The name column is text too but is not in the insert; listing it would shift every later
        // index that write passes to fits.
        if (column.type == ColumnType::Varchar && column.name != kCandidateNameColumn)
            m_textColumns.emplace_back(column.name, column.length);
    }
    // The statement is made without the table's checks, so they must be off before it is prepared.
    if (!database.sql().setLengthChecks(false, error))
        return false;
    // Set only once the checks are off and before the statement is prepared, so the destructor
    // restores them even when preparing fails, and leaves them alone when they were never turned
    // off.
    m_database = &database;
    m_sql = ScoreInsertSql(groups, questionCount);
    return PrepareStatement(database.sql(), &m_insert, m_sql, error);
}

bool ScoreRowWriter::fits(int textColumn, std::string_view value, QString *error) const {
    const auto &[name, most] = m_textColumns[size_t(textColumn)];
    SqlConnection &sql = m_database->sql();
    // A value exactly at the limit passes: with a width of 20, 20 is stored and 21 is refused with
    // the message the table's own check would give.
    if (sql.textLength(value) <= most)
        return true;
    *error = SqlErrorText(m_sql, sql.lengthCheckFailure(name, most));
    return false;
}

bool ScoreRowWriter::write(const CardScoreRow &row, QString *error) {
    // In the order of ScoreInsertSql; the text columns in the layout's order.
    int text = 0;
    // Every text is checked before anything is bound, so a refused row leaves the statement as it
    // was.
    if (!fits(text++, row.paperType, error) || !fits(text++, row.examNumber, error) ||
        !fits(text++, row.answers, error))
        return false;
    for (const std::string_view value : row.questionColumns) {
        if (!fits(text++, value, error))
            return false;
    }
    // With two groups the places are paper type 1, exam number 2, total 3, groups 4 and 5, rank 6,
    // answers 7 and question columns from 8. A row with a different number of group scores would
    // shift everything after them.
    int at = 1;
    m_insert->bindText(at++, row.paperType);
    m_insert->bindText(at++, row.examNumber);
    m_insert->bindDouble(at++, row.total);
    for (const double score : row.groupScores)
        m_insert->bindDouble(at++, score);
    m_insert->bindInt(at++, row.rank);
    m_insert->bindText(at++, row.answers);
    for (const std::string_view value : row.questionColumns)
        m_insert->bindText(at++, value);
    return m_insert->execute(error);
}

// The ID belongs to the connection's last insert, so read it before anything else inserts on the
// same connection.
qint64 ScoreRowWriter::lastId() const {
    return m_insert->lastInsertId();
}

// `groupScores` needs at least as many entries as the group count given to the constructor, in the
// same order each time.
void ScoreSums::add(double total, const std::vector<double> &groupScores) {
    ++m_count;
    m_total += total;
    for (size_t g = 0; g < m_groupSums.size(); ++g)
        m_groupSums[g] += groupScores[g];
}

namespace {

// Reads the one row of `query` (run on `sql`) into `values`; a NULL (no cards) reads as 0.
bool ReadMeans(QSqlQuery &query, const QString &sql, int count, QList<double> *values, QString *error) {
    if (!query.next()) {
        *error = SqlErrorText(sql, query.lastError());
        return false;
    }
    for (int i = 0; i < count; ++i)
        values->append(query.value(i).toDouble());
    // Ends the select so that the same query object can go on to prepare the insert.
    query.finish();
    return true;
}

bool InsertAverageRow(QSqlQuery &query, const std::vector<QuestionGroup> &groups, const QList<double> &values,
                      QString *error) {
    QStringList columns = {kCandidateNameColumn, kTotalColumn};
    for (const QuestionGroup &group : groups)
        columns.append(QuoteIdent(group.name));
    QStringList parameters(columns.size(), QStringLiteral("?"));
    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(kScoreTable, columns.join(QLatin1Char(',')), parameters.join(QLatin1Char(',')));
    if (!query.prepare(insert)) {
        *error = SqlErrorText(insert, query.lastError());
        return false;
    }
    query.bindValue(0, QStringLiteral("平均分"));
    // Place 0 holds the row's label, so value 0, the mean total, goes to place 1 and the first
    // group's mean to place 2.
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i + 1, values.at(i));
    if (!query.exec()) {
        *error = SqlErrorText(insert, query.lastError());
        return false;
    }
    return true;
}

} // namespace

bool AppendAverageRow(ProgramDatabase &database, const std::vector<QuestionGroup> &groups,
                      const ScoreSums &sums, double *average, QString *error) {
    // The figures the reports have always shown are SQLite's round(avg()) over the stored rows: avg() divides
    // the sum by the count in double, and SQLite's own round() gives the same two decimals here.
    const int count = int(groups.size()) + 1;
    QStringList rounded;
    // Two groups give "round(?1, 2), round(?2, 2), round(?3, 2)": SQL numbers the places from 1,
    // while bindValue below counts them from 0.
    for (int i = 1; i <= count; ++i)
        rounded.append(QStringLiteral("round(?%1, 2)").arg(i));
    const QString select = QStringLiteral("SELECT %1").arg(rounded.join(QStringLiteral(", ")));
    QSqlQuery query(database.connection());
    if (!query.prepare(select)) {
        *error = SqlErrorText(select, query.lastError());
        return false;
    }
    // Without cards a NULL is bound instead of dividing by zero; round() passes it on and
    // ReadMeans turns it into 0. A sum of 251 over 3 cards is bound as 83.666... and comes back as
    // 83.67.
    const auto mean = [&](double sum) {
        return sums.count() > 0 ? QVariant(sum / double(sums.count())) : QVariant();
    };
    query.bindValue(0, mean(sums.total()));
    for (size_t g = 0; g < groups.size(); ++g)
        query.bindValue(int(g) + 1, mean(sums.groups()[g]));
    QList<double> values;
    if (!query.exec()) {
        *error = SqlErrorText(select, query.lastError());
        return false;
    }
    if (!ReadMeans(query, select, count, &values, error) || !InsertAverageRow(query, groups, values, error))
        return false;
    // Taken from the rounded values, so the caller gets the very figure that was stored; `average`
    // may be null.
    if (average)
        *average = values.first();
    return true;
}
