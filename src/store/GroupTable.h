#pragma once

#include "paper/QuestionGroup.h"

#include <QString>
#include <QVariant>

#include <vector>

class ProgramDatabase;

// The question groups of DTSet in ID order; none when the table is missing or empty. A row without a
// name or question number cannot be used: false with `*error` naming it.
bool LoadGroups(ProgramDatabase &database, std::vector<QuestionGroup> *groups, QString *error);

// Creates DTSet when it is missing. On failure of this and the functions below `*error` is the SQL error
// box text.
bool CreateGroupTable(ProgramDatabase &database, QString *error);
// Appends a group to DTSet, which must exist; it comes after every group already there.
bool InsertGroup(ProgramDatabase &database, const QuestionGroup &group, QString *error);
// Drops DTSet with every group in it.
bool DropGroupTable(ProgramDatabase &database, QString *error);

// A row of DTSet as the group settings show and edit it: its values as stored, a NULL or a text in a
// question column included, so that the user sees what is wrong. `id` is 0 for a row not stored yet.
struct GroupRow {
    qint64 id = 0;
    QVariant name;
    QVariant firstQuestion;
    QVariant lastQuestion;
};

// Every row of DTSet in ID order.
bool LoadGroupRows(ProgramDatabase &database, std::vector<GroupRow> *rows, QString *error);
// Writes `row` over the row of its ID or, without one, appends it and gives it its ID; there a value never
// set (not valid, unlike a NULL) takes the column's default.
bool SaveGroupRow(ProgramDatabase &database, GroupRow *row, QString *error);
// Deletes the row whose ID is `id`.
bool DeleteGroupRow(ProgramDatabase &database, qint64 id, QString *error);
