/*
 * Serves a large table's rows by position while keeping only their IDs in memory. Opening scans
 * the table once, feeding RowOrder for the order and counting NULLs, then picks the wanted columns
 * and prepares a read of one row by ID. Each later read turns positions into IDs and runs that
 * statement once per row. The statement is shared by all reads, so it must be reset after each
 * row, on failure too.
 */
#include "store/ScoreReportRows.h"

#include "common/StringHelpers.h"
#include "store/PlannedReads.h"
#include "store/ProgramDatabase.h"
#include "store/ResultReads.h"
#include "store/RowOrder.h"
#include "store/SqlHelpers.h"
#include "store/Tables.h"
#include "store/SqlConnection.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>

namespace {

// Keeps the kind SQLite stored in this row, whatever type the column declares. Texts and blobs are
// copied, so the result stays valid after the statement moves on.
QVariant Value(const SqlStatement &read, int column) {
    switch (read.columnType(column)) {
    case SqlValueType::Null:
        return QVariant();
    case SqlValueType::Integer:
        return QVariant(read.columnInt(column));
    case SqlValueType::Float:
        return QVariant(read.columnDouble(column));
    case SqlValueType::Blob: {
        const std::string_view bytes = read.columnText(column);
        return QVariant(QByteArray(bytes.data(), qsizetype(bytes.size())));
    }
    default: {
        const std::string_view text = read.columnText(column);
        return QVariant(QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
    }
}

} // namespace

// Defined here because the header only forward-declares PlannedReads and SqlStatement, and
// unique_ptr needs the complete types to delete them.
ScoreReportRows::~ScoreReportRows() = default;

std::shared_ptr<ScoreReportRows> ScoreReportRows::open(ProgramDatabase &database, const QStringList &wanted,
                                                       const QStringList &filled, QStringList *columns,
                                                       QList<bool> *numeric, QString *error) {
    // The constructor is private, which rules out std::make_shared.
    std::shared_ptr<ScoreReportRows> rows(new ScoreReportRows);
    rows->m_reads = std::make_unique<PlannedReads>();
    if (!rows->m_reads->open(
            database,
            QStringLiteral("报表打开后，另一个程序改过了统计结果，报表未能继续生成。请关闭报表后重新生成。"),
            error))
        return nullptr;

    // Only the IDs are sorted, by a plain pass over the table: sorting every column of a district's table
    // takes many times as long, and even SQLite's sort of the keys alone spills to temporary files. The
    // check that the filled columns hold no NULL rides on the same pass.
    // The NULLs of the filled columns come as one number, a bit per column.
    QStringList nullBits;
    // Column c sets bit c: a row with NULL in filled columns 0 and 2 yields 1 | 4 = 5.
    for (qsizetype c = 0; c < filled.size(); ++c)
        nullBits.append(QStringLiteral("((%1 IS NULL) << %2)").arg(QuoteIdent(filled.at(c))).arg(c));
    std::unique_ptr<SqlStatement> scan;
    // The placeholders are out of order on purpose: the ID is result column 0, the exam number
    // column 1 and the NULL bits column 2, as the loop below reads them.
    if (!PrepareStatement(
            database.sql(), &scan,
            QStringLiteral("SELECT %4, %1, %2 FROM %3")
                .arg(QuoteIdent(kExamNumberColumn),
                     nullBits.isEmpty() ? QStringLiteral("0") : nullBits.join(QStringLiteral(" | ")),
                     QuoteIdent(kScoreTable), QuoteIdent(kIdColumn)),
            error))
        return nullptr;
    rows->m_emptyCounts.assign(size_t(filled.size()), 0);
    RowOrder order;
    QString stepError;
    while (scan->step(&stepError)) {
        order.add(scan->columnInt(0), *scan, 1);
        // Rows without a NULL give 0 and skip the loop. For 5, shifting by 0 and by 2 leaves a set
        // low bit, so counts 0 and 2 rise by one.
        if (const qint64 empty = scan->columnInt(2)) {
            for (size_t c = 0; c < rows->m_emptyCounts.size(); ++c)
                rows->m_emptyCounts[c] += (empty >> c) & 1;
        }
    }
    if (!stepError.isEmpty()) {
        *error = stepError;
        return nullptr;
    }
    rows->m_ids = order.sortedIds();

    // The columns by their own names (through Qt's driver a result's names lose the quotes of a name such as
    // 选"择), their types as the driver reports them for every column of the first row.
    const QStringList names = database.sql().columnNames(kScoreTable);
    QSqlQuery first(database.connection());
    first.setForwardOnly(true);
    const QString firstSql =
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(QuoteIdent(kScoreTable), QuoteIdent(kIdColumn));
    first.prepare(firstSql);
    // With no rows, 0 is bound only so that the query can run; it matches nothing but still
    // describes the columns.
    first.addBindValue(rows->m_ids.empty() ? qint64(0) : rows->m_ids.front());
    if (!first.exec()) {
        *error = SqlErrorText(firstSql, first.lastError());
        return nullptr;
    }
    const QSqlRecord record = first.record();
    QStringList kept;
    columns->clear();
    numeric->clear();
    // Fields and names are paired by position, both in table order.
    for (int i = 0; i < record.count() && i < names.size(); ++i) {
        const QString &name = names.at(i);
        if (!HasNameIgnoringAsciiCase(wanted, name))
            continue;
        columns->append(name);
        numeric->append(IsNumberColumn(record.field(i).metaType()));
        kept.append(QuoteIdent(name));
    }
    // An unfinished SELECT would keep its read open in SQLite; the record already holds what was
    // needed.
    first.finish();
    rows->m_columnCount = int(kept.size());
    // When no wanted column exists, selecting NULL keeps the SQL valid. The column count is then
    // 0, so each row comes back empty.
    const QString readSql =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
            .arg(kept.isEmpty() ? QStringLiteral("NULL") : kept.join(QStringLiteral(", ")),
                 QuoteIdent(kScoreTable), QuoteIdent(kIdColumn));
    if (!PrepareStatement(database.sql(), &rows->m_read, readSql, error))
        return nullptr;
    return rows;
}

// The output is cleared first, but a failure can leave the rows read before it, so `*rows` is
// complete only on true.
bool ScoreReportRows::read(qint64 first, qint64 count, QList<QVariantList> *rows, QString *error) const {
    rows->clear();
    return m_reads->run([&](QString *failure) { return readLocked(first, count, rows, failure); }, error);
}

bool ScoreReportRows::readLocked(qint64 first, qint64 count, QList<QVariantList> *rows,
                                 QString *error) const {
    // The range is clipped to the rows there are: with 10 rows, first 8 and count 5 read positions
    // 8 and 9; first -2 and count 5 read 0 to 2.
    const qint64 end = std::min(first + count, size());
    for (qint64 i = std::max<qint64>(first, 0); i < end; ++i) {
        m_read->bindInt(1, m_ids[size_t(i)]);
        QString stepError;
        // One step is enough, as an ID names a single row. No row and no error text means that the
        // row has gone since the IDs were collected.
        if (!m_read->step(&stepError)) {
            m_read->reset();
            *error =
                stepError.isEmpty()
                    ? QStringLiteral(
                          "报表打开后，成绩表 CJK 中的一行不见了，报表未能继续生成。请关闭报表后重新生成。")
                    : stepError;
            return false;
        }
        QVariantList row;
        row.reserve(m_columnCount);
        for (int c = 0; c < m_columnCount; ++c)
            row.append(Value(*m_read, c));
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so this
        // must come before the next ID is bound.
        m_read->reset();
        rows->append(std::move(row));
    }
    return true;
}
