#pragma once

#include "paper/QuestionGroup.h"

#include <QString>
#include <QStringList>

class ProgramDatabase;

// False with `*error` saying the limit when DTSet cannot hold the name; the database's own refusal would
// show the user SQL.
bool CheckGroupName(const QString &name, QString *error);

// Appends a group to DTSet (created first when missing); it comes after every group already there. A name
// that CheckGroupName refuses is not stored, nor is a group added to a table whose groups cannot be read
// (a row without a name or question number, a missing column): `*error` says so first, then why.
bool AddGroup(ProgramDatabase &database, const QuestionGroup &group, QString *error);

// Removes every group: DTSet is dropped and created again, empty; it is created even when the drop failed
// (there was none). False when either failed, with the SQL error box text of each failure in `*errors`.
bool ClearGroups(ProgramDatabase &database, QStringList *errors);
