#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class PlannedReads;
class ProgramDatabase;
class SqlStatement;

// The score report's rows by position without holding them: the row IDs in exam-number order are read
// once, and a page's few rows are read by ID when it is laid out, so a district's report needs neither
// the time nor the memory of reading every row first. Reads go through the program database's
// connection, which must outlive this.
class ScoreReportRows {
public:
    ~ScoreReportRows();

    // Orders the rows and prepares the read of `wanted` (names compared without ASCII case; the table's
    // others are left out), counting on the way the NULLs in each of `filled` (at most 62 columns).
    // `*columns` gets the kept columns as the table names them, `*numeric` whether each is a number column,
    // both as a query of every column would report them. On failure `*error` is the SQL error box text.
    static std::shared_ptr<ScoreReportRows> open(ProgramDatabase &database, const QStringList &wanted,
                                                 const QStringList &filled, QStringList *columns,
                                                 QList<bool> *numeric, QString *error);

    qint64 size() const { return qint64(m_ids.size()); }
    // Per column of `filled`, the rows where it is NULL.
    const std::vector<qint64> &emptyCounts() const { return m_emptyCounts; }
    // Rows `first` to `first + count - 1` with the kept columns. False, with `*error` saying so, when a row
    // cannot be read or another program has changed the results since they were ordered.
    bool read(qint64 first, qint64 count, QList<QVariantList> *rows, QString *error) const;

private:
    ScoreReportRows() = default;
    bool readLocked(qint64 first, qint64 count, QList<QVariantList> *rows, QString *error) const;

    std::vector<qint64> m_ids;
    std::vector<qint64> m_emptyCounts;
    int m_columnCount = 0;
    std::unique_ptr<SqlStatement> m_read;
    std::unique_ptr<PlannedReads> m_reads;
};
