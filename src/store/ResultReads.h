#pragma once

#include "common/TableCell.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class ProgramDatabase;
class QSqlQuery;
class SqlStatement;

// True once a run has made the score table: before it there is nothing to show or export.
bool HasScoreTable(ProgramDatabase &database);

// The results the export and the report read, each in the order it is printed or written.
enum class ResultRows {
    ItemRatesReport,   // every column of ZdlTmp by question number
    WrongCountsReport, // question number and wrong count by question number
    ItemRatesExport,
    WrongCountsExport,
};

// True for a column the driver types as a number (declared INTEGER or REAL).
bool IsNumberColumn(QMetaType type);

// The rows of one query, read forward once, so that a district's results never have to fit in memory.
class RowCursor {
public:
    RowCursor();
    ~RowCursor();
    RowCursor(const RowCursor &) = delete;
    RowCursor &operator=(const RowCursor &) = delete;

    // The columns' names as the table has them.
    QStringList columnNames() const { return m_columns; }
    // The type the table declares for the column: numbers are INTEGER or REAL columns (IsNumberColumn).
    QMetaType columnType(int column) const;
    // Moves to the next row; false after the last.
    bool next();
    QVariant value(int column) const;

private:
    friend bool openResultRows(ProgramDatabase &, ResultRows, RowCursor *, QString *);
    bool open(ProgramDatabase &database, const QString &sql, const QStringList &columns, QString *error);

    std::unique_ptr<QSqlQuery> m_query;
    QStringList m_columns;
};

// The rows of one query straight from SQLite, read forward once: each value as the database holds it,
// texts as UTF-8 without a copy, so that an export streams a district's results at the speed of the
// database.
class CellCursor {
public:
    CellCursor();
    ~CellCursor();
    CellCursor(const CellCursor &) = delete;
    CellCursor &operator=(const CellCursor &) = delete;

    int columnCount() const;
    // The columns' names as the table has them.
    QStringList columnNames() const { return m_columns; }
    // Moves to the next row; false after the last, or with `*error` set when the read failed.
    bool next(QString *error);
    // A value of the current row; a blob counts as text.
    TableCell cell(int column) const;

private:
    friend bool openResultCells(ProgramDatabase &, ResultRows, CellCursor *, QString *);
    friend bool openScoreCells(ProgramDatabase &, const QStringList &, int, CellCursor *, QString *);
    bool open(ProgramDatabase &database, const QString &sql, const QStringList &columns, QString *error);

    std::unique_ptr<SqlStatement> m_statement;
    QStringList m_columns;
};

// Runs the query of `which`; on failure `*error` is the SQL error box text with the statement as the
// user has always seen it.
bool openResultRows(ProgramDatabase &database, ResultRows which, RowCursor *rows, QString *error);
bool openResultCells(ProgramDatabase &database, ResultRows which, CellCursor *rows, QString *error);

// The score workbook's columns: exam number, name, total, rank, the groups, then T1 … Tn.
QStringList ScoreExportColumns(const QStringList &groupNames, int questionCount);
// Runs the query of the score workbook's columns by exam number, group names quoted.
bool openScoreCells(ProgramDatabase &database, const QStringList &groupNames, int questionCount,
                    CellCursor *rows, QString *error);
