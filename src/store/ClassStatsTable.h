#pragma once

#include "paper/ClassRows.h"
#include "store/RowColumns.h"

#include <QString>
#include <QStringList>

#include <vector>

class ProgramDatabase;

// BJTJ, the class table. On failure `*error` is the SQL error box text.

// Its columns: 班级, 人数, 满分, 平均分, 标准差, 最高分, 最低分, 中位数, 及格人数, 及格率, 优秀人数, 优秀率,
// 低分人数, 低分率, 均分差, then the mean of each group's subtotal under the group's name.
RowColumns<ClassStatsRow> ClassStatsColumns(const QStringList &groupNames);
TableLayout ClassStatsTableLayout(const QStringList &groupNames);

// What the last run left for the analysis: whether the class tables are there (a database of an
// older version, or without a run, lacks them), the run's full marks and its group columns.
struct StoredClassRun {
    bool present = false;
    double fullMarks = 0;
    QStringList groupNames;
};
bool LoadStoredClassRun(ProgramDatabase &database, StoredClassRun *run, QString *error);

// BJTJ's rows (classes in their order, ClassNameLess, 全体 last) with its group columns' names.
bool LoadClassStats(ProgramDatabase &database, std::vector<ClassStatsRow> *rows, QStringList *groupNames,
                    QString *error);
