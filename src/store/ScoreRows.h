#pragma once

#include "paper/QuestionGroup.h"
#include "paper/ResultRows.h"

#include <QString>

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

class ProgramDatabase;
class SqlStatement;

// The insert of one card row with its rank: every column of CJK but ID and 姓名 (the roster fills the
// names later), group columns quoted, every value a parameter.
QString ScoreInsertSql(const std::vector<QuestionGroup> &groups, int questionCount);

// Writes the card rows of a run into CJK. The statement is prepared once on SQLite's own handle: binding
// through QSqlQuery costs several allocations per value, too many for a district's cards.
class ScoreRowWriter {
public:
    ScoreRowWriter();
    ~ScoreRowWriter();
    ScoreRowWriter(const ScoreRowWriter &) = delete;
    ScoreRowWriter &operator=(const ScoreRowWriter &) = delete;

    // On failure of these `*error` is the SQL error box text. The table's length checks are made here,
    // before the insert, rather than by SQLite for every column of every row: a district's run spends a
    // seventh of its inserts on them.
    bool prepare(ProgramDatabase &database, const std::vector<QuestionGroup> &groups, int questionCount,
                 QString *error);
    bool write(const CardScoreRow &row, QString *error);
    // The ID of the row written last.
    qint64 lastId() const;

private:
    bool fits(int textColumn, std::string_view value, QString *error) const;

    ProgramDatabase *m_database = nullptr;
    std::unique_ptr<SqlStatement> m_insert;
    QString m_sql;
    // The text columns in the order they are bound: name and most characters.
    std::vector<std::pair<QString, int>> m_textColumns;
};

// The sums of the totals and of every group's scores, added in card order exactly as SQLite's avg() adds
// the stored rows, so that the average row needs no second reading of CJK.
class ScoreSums {
public:
    explicit ScoreSums(size_t groupCount) : m_groupSums(groupCount, 0.0) {}
    void add(double total, const std::vector<double> &groupScores);
    qint64 count() const { return m_count; }
    double total() const { return m_total; }
    const std::vector<double> &groups() const { return m_groupSums; }

private:
    qint64 m_count = 0;
    double m_total = 0;
    std::vector<double> m_groupSums;
};

// Appends the row "平均分" with the mean total and the mean of every group from the sums of the cards just
// stored, each to two decimals (0 when there are no cards). `*average` receives the mean total.
bool AppendAverageRow(ProgramDatabase &database, const std::vector<QuestionGroup> &groups,
                      const ScoreSums &sums, double *average, QString *error);
