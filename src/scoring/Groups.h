#pragma once

#include "exam/QuestionGroup.h"

#include <QString>

#include <vector>

class ProgramDatabase;

// The question groups of DTSet in ID order; none when the table is missing or empty. A row without a
// name or question number cannot be used: false with `*error` naming it.
bool LoadGroups(ProgramDatabase &dm, std::vector<QuestionGroup> *groups, QString *error);
