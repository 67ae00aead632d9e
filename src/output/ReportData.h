#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class RowCursor;
class ScoreReportRows;

// The rows of one query: read once and held (the short statistics tables), or, for the score table,
// read from the database a page at a time as the pages are laid out.
struct DataSnapshot {
    QStringList columns;
    QList<bool> numeric; // per column: a NULL prints as 0 there, as empty text elsewhere
    QList<QVariantList> rows;
    std::shared_ptr<const ScoreReportRows> stored = {}; // when set, the rows are there, not in `rows`

    // The column of that name (ASCII letters compared without case, as the database does), or -1.
    int columnIndex(const QString &name) const;
    qint64 rowCount() const;
    // Rows `first` to `first + count - 1`; false with `*error` when the stored rows cannot be read.
    bool readRows(qint64 first, qint64 count, QList<QVariantList> *out, QString *error) const;
};

// Reads every row of opened rows. With `onlyColumns`, only the columns of those names are kept
// (a report of 100,000 cards prints a dozen of the score table's columns, not all of them).
DataSnapshot ReadSnapshot(RowCursor &rows, const QStringList *onlyColumns = nullptr);

// The snapshots by data link name (scores, itemRates, wrongCounts); a link missing here failed to open.
using ReportData = QHash<QString, DataSnapshot>;

// A value as the report prints it: numbers in plain form with no trailing zeros (82.5, not 82.500000).
QString PlainText(const QVariant &value, bool numericColumn);
