#pragma once

#include "exam/QuestionGroup.h"

#include <QString>

class ProgramDatabase;

// Creates DTSet when it is missing; a failure is shown in the SQL error box.
bool EnsureGroupTable(ProgramDatabase &dm);

// Appends a group to DTSet (created first when missing); it comes after every group already there.
bool AddGroup(ProgramDatabase &dm, const QuestionGroup &group, QString *error);

// Removes every group: DTSet is dropped and created again, empty. Failures are shown in the SQL box.
bool ClearGroups(ProgramDatabase &dm);
