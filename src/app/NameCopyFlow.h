#pragma once

#include <QString>

class Dialogs;
class ProgramDatabase;

inline const QString kNoResultsYet =
    QStringLiteral("还没有统计结果：请先选择读卡文件和标签文件，按“统计”，然后再预览报表或导出。");

// Copies the roster's names into the score table before an export or a report and tells the user, in
// warning boxes, when the copy failed (false: the output must not go on) or when no card found a name.
// Before the first run there is no score table: the error box says to run first.
bool CopyNamesTellingTheUser(ProgramDatabase &database, Dialogs &dialogs);
