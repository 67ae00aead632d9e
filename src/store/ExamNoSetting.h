#pragma once

#include "paper/ExamNumber.h"

#include <QString>

#include <optional>

class ProgramDatabase;

// The exam-number setting of KHSet's first row: the side the number is taken from and its width as
// stored (an empty text when the value is NULL or the table has no row).
struct ExamNoSetting {
    ExamNumberMode mode = ExamNumberMode::Left;
    QString width;
};

// Reads the setting; nullopt with `*error` the SQL error box text when the query cannot be opened.
std::optional<ExamNoSetting> LoadExamNoSetting(ProgramDatabase &database, QString *error);

// Converts the width as typed or stored: trimmed, then a 32-bit integer of at least 1. On failure
// `*error` says why, naming the setting (考号位数).
bool ParseWidth(const QString &text, int *width, QString *error);

// Stores the setting in KHSet's first row (a row is added when the table has none).
bool SaveExamNoSetting(ProgramDatabase &database, ExamNumberMode mode, int width, QString *error);
