#pragma once

#include "exam/QuestionGroup.h"
#include "exam/ResultRows.h"

#include <QString>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class ProgramDatabase;
class SqliteStatement;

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

    // On failure of these `*error` is the SQL error box text.
    bool prepare(ProgramDatabase &dm, const std::vector<QuestionGroup> &groups, int questionCount,
                 QString *error);
    bool write(const CardScoreRow &row, QString *error);
    // The ID of the row written last.
    qint64 lastId() const;

private:
    std::unique_ptr<SqliteStatement> m_insert;
};

// Appends the row "平均分" with the mean total and the mean of every group, each to two decimals
// (0 when there are no cards). `*average` receives the mean total.
bool AppendAverageRow(ProgramDatabase &dm, const std::vector<QuestionGroup> &groups, double *average,
                      QString *error);

// Calls `take` with the answer string of every row of CJK in UTF-8, the average row's (empty) included.
bool ForEachStoredAnswer(ProgramDatabase &dm, const std::function<void(std::string_view answers)> &take,
                         QString *error);
