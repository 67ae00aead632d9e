#pragma once

#include <QString>

#include <optional>

class TDM;

// The exam-number setting of KHSet's first row: the side the number is taken from (0 left, 1 right)
// and its width as stored (an empty text when the value is NULL or the table has no row).
struct ExamNoSetting {
    int modeIndex = 0;
    QString width;
};

// Reads the setting; a query that cannot be opened is reported in the SQL error box (nullopt).
std::optional<ExamNoSetting> LoadExamNoSetting(TDM &dm);
