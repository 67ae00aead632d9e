#pragma once

#include "paper/QuestionGroup.h"

#include <QSqlTableModel>
#include <QString>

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

// The rows of DTSet for the group settings grid, which edits them in place.
class GroupTableModel : public QSqlTableModel {
public:
    GroupTableModel(ProgramDatabase &database, QObject *parent);

    // Rows are stored only when the dialog says so (submitAll); left to the view, a row would be written
    // when an editor closes with Enter, and a refusal would go unseen.
    bool submit() override { return true; }

    // Reads DTSet in ID order; false with lastError() when it cannot.
    bool selectGroups();
};
